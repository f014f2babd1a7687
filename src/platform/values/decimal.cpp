#include "platform/values/decimal.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kav {

namespace {

// Entry n is 10^n. The last, 10^18, is the largest power of ten an int64 can hold, and its index
// equals kMaxScale.
constexpr int64_t kPow10[] = {1,
                              10,
                              100,
                              1000,
                              10000,
                              100000,
                              1000000,
                              10000000,
                              100000000,
                              1000000000,
                              10000000000,
                              100000000000,
                              1000000000000,
                              10000000000000,
                              100000000000000,
                              1000000000000000,
                              10000000000000000,
                              100000000000000000,
                              1000000000000000000};

// Returns true on overflow, and *out is then not the real product, so callers give up at once.
bool MulOverflows(int64_t a, int64_t b, int64_t* out) { return __builtin_mul_overflow(a, b, out); }

// mantissa / 10^places, halves away from zero.
int64_t DivRound(int64_t mantissa, int places) {
  if (places <= 0) return mantissa;
  if (places > Decimal::kMaxScale) return 0;
  const int64_t d = kPow10[places];
  // The quotient is cut toward zero and r takes the sign of mantissa. For -25 and one place, q is
  // -2 and r is -5, half of 10, so the result is -3. The rounding step takes its sign from
  // mantissa because q may be 0.
  int64_t q = mantissa / d;
  int64_t r = mantissa % d;
  // |r| >= d/2 rounds away; compare without overflowing.
  if (r >= 0 ? r >= d - r : -r >= d + r) q += (mantissa < 0 ? -1 : 1);
  return q;
}

}  // namespace

std::optional<Decimal> Decimal::Rescaled(int places) const {
  if (places < 0 || places > kMaxScale) return std::nullopt;
  if (places == scale) return *this;
  if (places < scale) return Decimal{DivRound(mantissa, scale - places), places};
  int64_t m = 0;
  if (MulOverflows(mantissa, kPow10[places - scale], &m)) return std::nullopt;
  return Decimal{m, places};
}

double Decimal::ToDouble() const {
  // One division by an exact power of ten rounds once, so 0.1 reads as 0.1.
  return static_cast<double>(mantissa) / static_cast<double>(kPow10[scale]);
}

std::optional<Money> Decimal::ToMoney() const {
  // 12.345 is 12345 at scale 3 and becomes 1235 cents.
  std::optional<Decimal> cents = Rescaled(2);
  if (!cents) return std::nullopt;
  return Money::FromCents(cents->mantissa);
}

int64_t Decimal::Truncated() const { return mantissa / kPow10[scale]; }

std::optional<Decimal> Decimal::FromDouble(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // Minus zero also compares equal to 0 and so loses its sign here.
  if (value == 0) return Decimal{};
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return std::nullopt;
  // Shortest round-trip text: [-]digits[.digits][e[+-]digits].
  const char* p = buf;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  // At most 17 significant digits: they always fit in int64.
  int64_t m = 0;
  int frac = 0;
  bool in_frac = false;
  for (; p < end && *p != 'e'; ++p) {
    if (*p == '.') {
      in_frac = true;
      continue;
    }
    if (MulOverflows(m, 10, &m) || __builtin_add_overflow(m, *p - '0', &m)) return std::nullopt;
    if (in_frac) ++frac;
  }
  int exp = 0;
  if (p < end && *p == 'e') {
    ++p;
    // from_chars accepts a minus sign but no plus, so a plus is stepped over.
    std::from_chars(p + (*p == '+' ? 1 : 0), end, exp);
  }
  // The exponent moves the point: "1.5e-07" gives m 15, frac 1 and exp -7, so scale 8.
  int scale = frac - exp;
  if (scale < 0) {
    // A negative scale means missing zeros, which are multiplied in: "1e+05" has scale -5 and
    // becomes 100000 at scale 0.
    if (-scale > Decimal::kMaxScale || MulOverflows(m, kPow10[-scale], &m)) return std::nullopt;
    scale = 0;
  }
  if (scale > Decimal::kMaxScale) {
    m = DivRound(m, scale - Decimal::kMaxScale);
    scale = Decimal::kMaxScale;
  }
  return Decimal{negative ? -m : m, scale};
}

std::optional<Decimal> Add(Decimal a, Decimal b) {
  // Taking the larger scale means no digit is rounded off: 1.5 + 0.25 is added as 150 + 25 at
  // scale 2.
  int s = a.scale > b.scale ? a.scale : b.scale;
  auto x = a.Rescaled(s);
  auto y = b.Rescaled(s);
  int64_t m = 0;
  if (!x || !y || __builtin_add_overflow(x->mantissa, y->mantissa, &m)) return std::nullopt;
  return Decimal{m, s};
}

std::optional<Decimal> Subtract(Decimal a, Decimal b) {
  // The smallest int64 has no positive counterpart, so the negation below would overflow.
  if (b.mantissa == std::numeric_limits<int64_t>::min()) return std::nullopt;
  return Add(a, Decimal{-b.mantissa, b.scale});
}

std::optional<Decimal> Multiply(Decimal a, Decimal b) {
  int64_t m = 0;
  if (MulOverflows(a.mantissa, b.mantissa, &m)) return std::nullopt;
  // Scales add up when mantissas multiply: 1.5 * 0.25 is 15 * 25 = 375 at scale 3. Past 18 places
  // the product is rounded back to 18.
  int s = a.scale + b.scale;
  if (s > Decimal::kMaxScale) {
    m = DivRound(m, s - Decimal::kMaxScale);
    s = Decimal::kMaxScale;
  }
  return Decimal{m, s};
}

int CompareDecimal(Decimal a, Decimal b) {
  if (a.scale == b.scale) return a.mantissa < b.mantissa ? -1 : a.mantissa > b.mantissa;
  // Rescale the one with fewer places; on overflow the rescaled value is the
  // larger in magnitude, so its sign decides.
  bool swap = a.scale > b.scale;
  Decimal lo = swap ? b : a;
  Decimal hi = swap ? a : b;
  auto up = lo.Rescaled(hi.scale);
  int c;
  if (!up) {
    c = lo.mantissa < 0 ? -1 : 1;
  } else {
    c = up->mantissa < hi.mantissa ? -1 : up->mantissa > hi.mantissa;
  }
  // c compares lo with hi, so it is turned round when a was the one with more places.
  return swap ? -c : c;
}

std::optional<Decimal> ParseDecimal(std::string_view text) {
  size_t i = 0;
  size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  if (i == n) return Decimal{};
  bool negative = false;
  // The sign must touch the number: in "- 5" the blank after it is refused by the digit test in
  // the loop.
  if (text[i] == '-' || text[i] == '+') {
    negative = text[i] == '-';
    ++i;
  }
  int64_t m = 0;
  int frac = 0;
  int digits = 0;
  bool point = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    if (MulOverflows(m, 10, &m) || __builtin_add_overflow(m, c - '0', &m)) return std::nullopt;
    ++digits;
    if (point) ++frac;
  }
  // Digits are counted on both sides of the point, so "5." and ".5" are read, while "." or a lone
  // sign is refused.
  if (digits == 0 || frac > Decimal::kMaxScale) return std::nullopt;
  return Decimal{negative ? -m : m, frac};
}

bool FormatDecimalInto(Decimal value, int width, int decimals, char* out) {
  if (width <= 0 || decimals < 0) return false;
  std::optional<Decimal> r = value.Rescaled(decimals);
  if (!r) return false;
  // The sign is taken after rounding, so -0.004 at two places is written as 0.00.
  const bool negative = r->mantissa < 0;
  // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude does not
  // fit in the signed type.
  uint64_t mag =
      negative ? 0 - static_cast<uint64_t>(r->mantissa) : static_cast<uint64_t>(r->mantissa);
  char digits[24];
  const int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, mag).ptr - digits);
  const int whole = n > decimals ? n - decimals : 1;  // "0.05" has one whole digit
  const int length = (negative ? 1 : 0) + whole + (decimals > 0 ? decimals + 1 : 0);
  // The length is tested before the first write, so a refusal here leaves out unchanged.
  if (length > width) return false;
  char* p = out;
  for (int i = 0; i < width - length; ++i) *p++ = ' ';
  if (negative) *p++ = '-';
  if (n > decimals) {
    for (int i = 0; i < n - decimals; ++i) *p++ = digits[i];
  } else {
    *p++ = '0';
  }
  if (decimals > 0) {
    *p++ = '.';
    // Fills the places between the point and the first digit: mantissa 5 at two decimals has n 1,
    // so one zero is written before the 5, giving "0.05".
    for (int i = n; i < decimals; ++i) *p++ = '0';
    // With more digits than decimals, the fraction starts after the whole part: 1250 at two
    // decimals starts at index 2 and gives "12.50".
    for (int i = n > decimals ? n - decimals : 0; i < n; ++i) *p++ = digits[i];
  }
  return true;
}

std::optional<std::string> FormatDecimal(Decimal value, int width, int decimals) {
  if (width <= 0) return std::nullopt;
  std::string out(static_cast<size_t>(width), ' ');
  if (!FormatDecimalInto(value, width, decimals, out.data())) return std::nullopt;
  return out;
}

}  // namespace kav
