// Numbers as decimal digits, the common ground of STR, VAL, TRANSFORM and the
// money conversions. Rounding works on the shortest decimal form that reads
// back as the same double, so 2.675 rounds to 2.68 as written, not as held.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kav {

struct DecimalDigits {
  bool negative = false;  // never set on a value whose digits are all zero
  std::string whole;      // integer digits without leading zeros; empty for 0
  std::string frac;       // exactly the number of decimals asked for
};

// `whole`.`frac` rounded to `decimals` places (at least 0), halves away from
// zero. The input digits may carry leading zeros and any number of decimals.
DecimalDigits RoundDigits(bool negative, std::string_view whole, std::string_view frac,
                          int decimals);

// `n` rounded to `decimals` places; nothing for NaN and the infinities.
std::optional<DecimalDigits> DecimalOf(double n, int decimals);
// An amount of `cents` rounded (or padded with zeros) to `decimals` places,
// exactly. It takes the cents rather than a Money so that money, which is
// read and written through these digits, stays above them.
DecimalDigits DecimalOfCents(int64_t cents, int decimals);

// "-12.50", "0.5", "7": a minus sign when negative, at least one integer digit,
// and the decimals (with their point) when there are any.
std::string PlainText(const DecimalDigits& d);

// The digits as cents, rounded to two places first. Magnitudes beyond
// kMaxCents saturate there, so that sums of a few such values cannot overflow.
inline constexpr int64_t kMaxCents = 99'999'999'999'999'999;  // 10^17 - 1
int64_t CentsOf(const DecimalDigits& d);

}  // namespace kav
