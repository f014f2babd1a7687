/*
 * Compares texts byte by byte without copying them; each function has its own rule for texts of
 * unequal length.
 */
#include "platform/values/compare.h"

#include <cstring>

#include "platform/values/text.h"

namespace kav {

bool PrefixEq(std::string_view a, std::string_view b) {
  return a.size() >= b.size() && (b.empty() || std::memcmp(a.data(), b.data(), b.size()) == 0);
}

int CompareBytes(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  // memcmp compares as unsigned char, which is the ordering wanted.
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c;
  // The shared bytes are equal here, so length decides: "AB" sorts before "ABC".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool TrimEq(std::string_view a, std::string_view b) { return TrimRight(a) == TrimRight(b); }

}  // namespace kav
