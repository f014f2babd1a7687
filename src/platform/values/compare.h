// Character comparison as the ledger relies on it: equality is a prefix test
// and ordering is by unsigned byte.
#pragma once

#include <string_view>

namespace kav {

// a = b: true when b is a prefix of a (so anything equals "", "ABC" = "AB"
// holds and "AB" = "ABC" does not).
bool PrefixEq(std::string_view a, std::string_view b);

// <0, 0, >0 comparing bytes as unsigned codes; a shorter text that is a
// prefix of the longer one sorts first.
int CompareBytes(std::string_view a, std::string_view b);

// Whole-string equality after removing trailing blanks from both.
bool TrimEq(std::string_view a, std::string_view b);

}  // namespace kav
