#include "shell/password_hash.h"

#include <sodium.h>

#include <cstdint>
#include <mutex>

#include "platform/values/error.h"
#include "platform/values/text.h"

namespace kav {
namespace {

// A stored hash names its own cost. One from a damaged or foreign table could
// ask for gigabytes or years; such a value is refused unread.
constexpr uint64_t kMaxMemoryKiB = uint64_t{256} << 10;  // 256 MiB
constexpr uint64_t kMaxPasses = 16;

void InitSodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) {
      throw KavError(ErrorKind::kDos, "libsodium", "the password library cannot start");
    }
  });
}

// The number after `key` ("m=") in the parameter part of a hash; false when
// there is none or it is too long to be sane.
bool ParamOf(std::string_view hash, std::string_view key, uint64_t* value) {
  const size_t at = hash.find(key);
  if (at == std::string_view::npos) return false;
  uint64_t v = 0;
  size_t i = at + key.size();
  int digits = 0;
  for (; i < hash.size() && hash[i] >= '0' && hash[i] <= '9'; ++i) {
    if (++digits > 12) return false;
    v = v * 10 + static_cast<uint64_t>(hash[i] - '0');
  }
  if (digits == 0) return false;
  *value = v;
  return true;
}

bool AffordableHash(std::string_view hash) {
  if (hash.substr(0, 9) != "$argon2id" && hash.substr(0, 9) != "$argon2i$") return false;
  uint64_t memory = 0;
  uint64_t passes = 0;
  if (!ParamOf(hash, "$m=", &memory) || !ParamOf(hash, ",t=", &passes)) return false;
  return memory <= kMaxMemoryKiB && passes >= 1 && passes <= kMaxPasses;
}

// A stored password field may end in NULs as well as blanks.
std::string_view WithoutTrailingFill(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string PadPassword(std::string_view typed) {
  return Padded(WithoutTrailingFill(typed), kPasswordLength);
}

std::string ENCRIPT(std::string_view PW) {
  InitSodium();
  std::string pw = PadPassword(PW);
  char out[crypto_pwhash_STRBYTES];
  const int rc = crypto_pwhash_str(out, pw.data(), pw.size(), kPasswordOpsLimit, kPasswordMemLimit);
  WipePassword(pw);
  if (rc != 0) throw KavError(ErrorKind::kDos, "password", "not enough memory to hash it");
  return std::string(out);
}

bool PasswordMatches(std::string_view stored, std::string_view PW) {
  const std::string hash(WithoutTrailingFill(stored));
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  if (hash.find('\0') != std::string::npos || !AffordableHash(hash)) return false;
  InitSodium();
  std::string pw = PadPassword(PW);
  const bool match = crypto_pwhash_str_verify(hash.c_str(), pw.data(), pw.size()) == 0;
  WipePassword(pw);
  return match;
}

bool IsBlankPassword(std::string_view stored) { return WithoutTrailingFill(stored).empty(); }

void WipePassword(std::string& pw) {
  if (!pw.empty()) sodium_memzero(pw.data(), pw.size());
  pw.clear();
}

}  // namespace kav
