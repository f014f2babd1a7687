/*
 * Hashes bytes to 64 bits, in one call or in pieces. Both ways run 32-byte blocks through four
 * lanes, fold the lanes into one word, then take in the remaining 8-byte words, the tail and the
 * length. Hash64 and Hash64Stream spell out these steps separately, so a change to one must be
 * made in the other or their results part.
 */
#include "platform/values/hash64.h"

#include <algorithm>
#include <cstring>

namespace kav {

namespace {

constexpr uint64_t kMulA = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kMulB = 0xC2B2AE3D27D4EB4Full;

// Copying allows any alignment. The bytes load in the machine's own order, so hashes differ
// between byte orders.
inline uint64_t Load64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline uint64_t Round(uint64_t acc, uint64_t lane) {
  acc ^= lane * kMulB;
  acc = (acc << 31) | (acc >> 33);
  return acc * kMulA;
}

}  // namespace

uint64_t Mix64(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  x ^= x >> 33;
  return x;
}

uint64_t Hash64(const void* data, size_t len, uint64_t seed) {
  const auto* p = static_cast<const unsigned char*>(data);
  // Four independent lanes keep the multiplier busy on long inputs.
  uint64_t a = seed ^ kMulA, b = seed + kMulB, c = ~seed, d = seed * kMulA + 1;
  size_t i = 0;
  for (; i + 32 <= len; i += 32) {
    a = Round(a, Load64(p + i));
    b = Round(b, Load64(p + i + 8));
    c = Round(c, Load64(p + i + 16));
    d = Round(d, Load64(p + i + 24));
  }
  // The different addends keep lanes with equal contents from cancelling out under the xor.
  uint64_t h = Mix64(a) ^ Mix64(b + 1) ^ Mix64(c + 2) ^ Mix64(d + 3);
  for (; i + 8 <= len; i += 8) h = Round(h, Load64(p + i));
  uint64_t tail = 0;
  if (i < len) std::memcpy(&tail, p + i, len - i);
  // The tail is padded with zeros, so the length is what tells "a" from "a" followed by a zero
  // byte.
  h = Round(h, tail ^ (static_cast<uint64_t>(len) << 56));
  return Mix64(h ^ len);
}

Hash64Stream::Hash64Stream(uint64_t seed)
    : a_(seed ^ kMulA), b_(seed + kMulB), c_(~seed), d_(seed * kMulA + 1) {}

void Hash64Stream::Add(const void* data, size_t len) {
  const auto* p = static_cast<const unsigned char*>(data);
  len_ += len;
  auto lanes = [this](const unsigned char* q) {
    a_ = Round(a_, Load64(q));
    b_ = Round(b_, Load64(q + 8));
    c_ = Round(c_, Load64(q + 16));
    d_ = Round(d_, Load64(q + 24));
  };
  // Held bytes come first in order, so they are filled up to a whole block before new blocks are
  // read directly.
  if (held_ > 0) {
    const size_t take = std::min(len, sizeof pending_ - held_);
    std::memcpy(pending_ + held_, p, take);
    held_ += take;
    p += take;
    len -= take;
    if (held_ < sizeof pending_) return;
    lanes(pending_);
    held_ = 0;
  }
  for (; len >= 32; p += 32, len -= 32) lanes(p);
  std::memcpy(pending_, p, len);
  held_ = len;
}

// Works on copies of the lanes, so more bytes can be added afterwards.
uint64_t Hash64Stream::Value() const {
  // What Hash64 does after its last whole 32 bytes, on the bytes held.
  uint64_t h = Mix64(a_) ^ Mix64(b_ + 1) ^ Mix64(c_ + 2) ^ Mix64(d_ + 3);
  size_t i = 0;
  for (; i + 8 <= held_; i += 8) h = Round(h, Load64(pending_ + i));
  uint64_t tail = 0;
  if (i < held_) std::memcpy(&tail, pending_ + i, held_ - i);
  h = Round(h, tail ^ (static_cast<uint64_t>(len_) << 56));
  return Mix64(h ^ len_);
}

}  // namespace kav
