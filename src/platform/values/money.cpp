/*
 * Converts Money to and from doubles, and to text, by way of decimal digits; both infinities
 * become zero, as NaN does.
 */
#include "platform/values/money.h"

#include "platform/values/decimal_text.h"

namespace kav {

Money Money::FromDouble(double value) {
  const std::optional<DecimalDigits> d = DecimalOf(value, 2);
  if (!d) return Money();
  return Money(CentsOf(*d));
}

double Money::ToDouble() const { return static_cast<double>(cents_) / 100.0; }

std::string ToString(Money m) { return PlainText(DecimalOfCents(m.cents(), 2)); }

}  // namespace kav
