// Small pure text and amount helpers of the entry screens: packing blanks out
// of a reference, left-justifying it, testing the characters of codes, and
// rounding an amount for the zero-total test.
#pragma once

#include <string>
#include <string_view>

#include "platform/values/money.h"

namespace kav {

// `str` without any character of code 32 (blank) or below, taken as an
// unsigned byte; the others keep their order (" 1 2 3" gives "123").
std::string STRPK(std::string_view str);

// STRPK(str) padded with blanks to `n` characters, or cut to its first `n`
// (a width below 0 gives "").
std::string LJUST(std::string_view str, int n);

// True when every character is a blank, a digit or a capital A to Z ("" too).
bool ALPHANUM(std::string_view str);

// True when every character is a blank, "-", "/", a digit, a capital A to Z
// or "_" ("" too).
bool VALCHAR(std::string_view str);

// x rounded to d decimals, halves away from zero, with a bias of 0.0001 away
// from zero first, so that a value held a hair below a boundary rounds as
// written (2.675 gives 2.68; 0.00499 gives 0.01).
double RUND(double x, int d);
// The same on an exact amount. The bias never changes a whole number of
// cents, so this is plain rounding to d decimals (d of 2 or more: unchanged).
Money RUND(Money x, int d);

}  // namespace kav
