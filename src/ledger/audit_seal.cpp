#include "ledger/audit_seal.h"

#include <array>

#include "platform/values/hash64.h"
#include "platform/values/text.h"

namespace kav {
namespace {

// Fields are joined by a unit separator and a line ends with a record
// separator, neither of which a field can hold, so no two different lines
// or batches give the same bytes.
constexpr char kUnit = '\x1f';
constexpr char kLineEnd = '\x1e';

std::string Hex(const unsigned char* bytes, size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return out;
}

// The bytes of one line, the same wherever the line is read from.
void LineBytes(const SealedFields& f, std::string& out) {
  out.clear();
  out.append(f.TRNACC).push_back(kUnit);
  out.append(f.TRNDATE.Dtos()).push_back(kUnit);
  out.append(std::to_string(f.TRNAMT.cents())).push_back(kUnit);
  out.append(f.TRNREF).push_back(kUnit);
  out.append(f.TRNNARR1).push_back(kUnit);
  out.append(f.TRNNARR2).push_back(kLineEnd);
}

}  // namespace

SealedFields SealedFieldsOf(const TransactionLine& line) {
  return {line.TRNACC, line.TRNDATE, line.TRNAMT, line.TRNREF, line.TRNNARR1, line.TRNNARR2};
}

BatchSeal::BatchSeal() { crypto_hash_sha256_init(&state_); }

uint64_t BatchSeal::Add(const SealedFields& line) {
  thread_local std::string bytes;
  LineBytes(line, bytes);
  crypto_hash_sha256_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()),
                            bytes.size());
  ++lines_;
  return Hash64(bytes.data(), bytes.size());
}

std::string BatchSeal::Hex() {
  std::array<unsigned char, crypto_hash_sha256_BYTES> out{};
  crypto_hash_sha256_final(&state_, out.data());
  return kav::Hex(out.data(), out.size());
}

std::string LineDigestHex(uint64_t digest) {
  std::array<unsigned char, 4> bytes{};
  for (int i = 3; i >= 0; --i) {
    bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(digest & 0xff);
    digest >>= 8;
  }
  return Hex(bytes.data(), bytes.size());
}

std::string Sha256Hex(std::string_view text) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> out{};
  crypto_hash_sha256(out.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return Hex(out.data(), out.size());
}

}  // namespace kav
