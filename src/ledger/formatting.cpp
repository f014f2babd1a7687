/*
 * Text helpers that filter or test single bytes, and two RUND overloads that round the magnitude
 * and then restore the sign, which is what sends halves away from zero.
 */
#include "ledger/formatting.h"

#include <cmath>
#include <cstdint>

namespace kav {

namespace {

bool AllIn(std::string_view str, std::string_view allowed) {
  for (char c : str) {
    if (allowed.find(c) == allowed.npos) return false;
  }
  return true;
}

// Rounds half upward at d decimals; d is clamped to what a double can hold.
double RoundHalfUp(double x, int d) {
  const double scale = std::pow(10.0, d);
  const double scaled = x * scale;
  // Past 2^53 a double holds no fraction at this scale: nothing to round.
  if (!(std::fabs(scaled) < 9e15)) return x;
  return std::floor(scaled + 0.5) / scale;
}

}  // namespace

std::string STRPK(std::string_view str) {
  std::string out;
  out.reserve(str.size());
  for (char c : str) {
    // Without the cast, bytes above 127 would be negative where char is signed, and would be
    // dropped.
    if (static_cast<unsigned char>(c) > 32) out += c;
  }
  return out;
}

std::string LJUST(std::string_view str, int n) {
  if (n <= 0) return std::string();
  std::string out = STRPK(str);
  out.resize(static_cast<size_t>(n), ' ');
  return out;
}

bool ALPHANUM(std::string_view str) { return AllIn(str, " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"); }

bool VALCHAR(std::string_view str) {
  return AllIn(str, " -/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_");
}

double RUND(double x, int d) {
  if (!std::isfinite(x)) return x;
  if (x < 0) return -RoundHalfUp(-x + 0.0001, d);
  return RoundHalfUp(x + 0.0001, d);
}

Money RUND(Money x, int d) {
  if (d >= 2) return x;
  uint64_t unit = d <= 0 ? 100 : 10;
  for (int i = d; i < 0; ++i) {
    if (unit > INT64_MAX / 10) return Money();  // a unit beyond every amount
    unit *= 10;
  }
  const int64_t cents = x.cents();
  const uint64_t mag = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  // At d = 1 the unit is 10 cents: 155 cents give 15 units, and the remainder 5 doubled reaches
  // 10, so the result is 16 units or 160 cents.
  uint64_t units = mag / unit + (mag % unit * 2 >= unit);
  const uint64_t max_units = static_cast<uint64_t>(INT64_MAX) / unit;
  // Rounding up near the limit could pass INT64_MAX; the cap keeps the product within it.
  if (units > max_units) units = max_units;
  const int64_t rounded = static_cast<int64_t>(units * unit);
  return Money::FromCents(cents < 0 ? -rounded : rounded);
}

}  // namespace kav
