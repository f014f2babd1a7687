// A fast 64-bit hash for detecting changed or damaged bytes (index files
// against their table, journal records). Not cryptographic: it guards
// against accidents, not against an adversary.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kav {

uint64_t Hash64(const void* data, size_t len, uint64_t seed = 0);
// A bijective finaliser: spreads every input bit over the whole word.
uint64_t Mix64(uint64_t x);

}  // namespace kav
