// An exact decimal number (integer mantissa and a count of decimal places):
// what the table layer reads from and writes to numeric fields, and what key
// expressions compute with, so that no amount passes through binary floating
// point on its way between a field, a key and Money.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/values/money.h"

namespace kav {

struct Decimal {
  int64_t mantissa = 0;
  int scale = 0;  // decimal places: value = mantissa / 10^scale; 0..kMaxScale

  static constexpr int kMaxScale = 18;

  static Decimal FromInt(int64_t value) { return Decimal{value, 0}; }
  static Decimal FromMoney(Money m) { return Decimal{m.cents(), 2}; }
  // The shortest decimal that reads back as `value` (so 2.675 is 2.675, not
  // 2.67499...); nullopt for NaN, infinities and magnitudes beyond int64.
  static std::optional<Decimal> FromDouble(double value);

  // The same value with `places` decimals, halves rounded away from zero;
  // nullopt when the result does not fit in int64.
  std::optional<Decimal> Rescaled(int places) const;
  double ToDouble() const;
  // Whole cents (halves away from zero); nullopt on overflow.
  std::optional<Money> ToMoney() const;
  // The integer part, truncated toward zero.
  int64_t Truncated() const;
  bool IsNegative() const { return mantissa < 0; }
};

// Exact arithmetic; nullopt on int64 overflow.
std::optional<Decimal> Add(Decimal a, Decimal b);
std::optional<Decimal> Subtract(Decimal a, Decimal b);
std::optional<Decimal> Multiply(Decimal a, Decimal b);
// <0, 0, >0 by value, whatever the scales.
int CompareDecimal(Decimal a, Decimal b);

// Reads a numeric field or an import value: optional blanks, an optional sign,
// digits with at most one decimal point, optional blanks. All blanks read as
// zero. Anything else ("***", "12A", "1.234,56", "1e6", "(5)") gives nullopt,
// as does a value beyond int64.
std::optional<Decimal> ParseDecimal(std::string_view text);

// `value` rounded to `decimals` places and right-aligned in `width`
// characters, as a DBF numeric field stores it ("   -12.50"). nullopt when it
// does not fit (a minus sign counts). Negative zero is written as zero.
std::optional<std::string> FormatDecimal(Decimal value, int width, int decimals);
// The same into out[0, width); false (and `out` untouched past its blanks)
// when it does not fit.
bool FormatDecimalInto(Decimal value, int width, int decimals, char* out);

}  // namespace kav
