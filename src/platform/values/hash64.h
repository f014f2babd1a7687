// A fast 64-bit hash for detecting changed or damaged bytes (index files
// against their table, journal records). Not cryptographic: it guards
// against accidents, not against an adversary.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kav {

uint64_t Hash64(const void* data, size_t len, uint64_t seed = 0);
// Hash64 of bytes handed over in pieces: Add them in order, then Value()
// is Hash64 of them all, with the same seed.
class Hash64Stream {
 public:
  explicit Hash64Stream(uint64_t seed = 0);
  void Add(const void* data, size_t len);
  uint64_t Value() const;

 private:
  uint64_t a_, b_, c_, d_;
  unsigned char pending_[32];
  size_t held_ = 0;   // bytes in pending_, fewer than 32
  uint64_t len_ = 0;  // bytes added in all
};

// A bijective finaliser: spreads every input bit over the whole word.
uint64_t Mix64(uint64_t x);

}  // namespace kav
