#include "platform/values/strval.h"

#include <cfloat>
#include <charconv>
#include <string>

#include "platform/values/decimal_text.h"

namespace kav {

namespace {

// Wider results than this are not asked for by any layout (DBF numeric fields
// stop well short of it); the bound keeps a bad width from allocating wildly.
constexpr int kMaxWidth = 255;

std::string Fit(const std::string& text, int width) {
  if (static_cast<int>(text.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

int ClampWidth(int width) { return width < 0 ? 0 : (width > kMaxWidth ? kMaxWidth : width); }

// The leading number of `text` as VAL reads it: blanks, a sign, digits, a
// point and digits. `whole` and `frac` are empty when there is none.
struct LeadingNumber {
  bool negative = false;
  std::string_view whole;
  std::string_view frac;
};

LeadingNumber ReadLeading(std::string_view text) {
  LeadingNumber n;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) n.negative = text[i++] == '-';
  const auto digits_from = [&](size_t from) {
    size_t end = from;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return end;
  };
  size_t end = digits_from(i);
  n.whole = text.substr(i, end - i);
  if (end < text.size() && text[end] == '.') {
    const size_t frac_end = digits_from(end + 1);
    n.frac = text.substr(end + 1, frac_end - end - 1);
  }
  return n;
}

}  // namespace

std::string STR(double n, int width, int decimals) {
  width = ClampWidth(width);
  if (decimals < 0) decimals = 0;
  if (decimals > width) return std::string(static_cast<size_t>(width), '*');
  const std::optional<DecimalDigits> d = DecimalOf(n, decimals);
  if (!d) return std::string(static_cast<size_t>(width), '*');
  return Fit(PlainText(*d), width);
}

std::string STR(Money m, int width, int decimals) {
  width = ClampWidth(width);
  if (decimals < 0) decimals = 0;
  if (decimals > width) return std::string(static_cast<size_t>(width), '*');
  return Fit(PlainText(DecimalOfCents(m.cents(), decimals)), width);
}

double VAL(std::string_view text) {
  const LeadingNumber n = ReadLeading(text);
  if (n.whole.empty() && n.frac.empty()) return 0;
  std::string digits(n.whole.empty() ? "0" : n.whole);
  if (!n.frac.empty()) digits.append(".").append(n.frac);
  double value = 0;
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large for a double, or too small to be anything but zero.
    value = n.whole.find_first_not_of('0') == std::string_view::npos ? 0 : DBL_MAX;
  }
  if (value == 0) return 0;  // no negative zero
  return n.negative ? -value : value;
}

Money VALMONEY(std::string_view text) {
  const LeadingNumber n = ReadLeading(text);
  return Money::FromCents(CentsOf(RoundDigits(n.negative, n.whole, n.frac, 2)));
}

}  // namespace kav
