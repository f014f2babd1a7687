/*
 * Turns doubles and cent amounts into strings of decimal digits and back into cents, with the
 * rounding done on characters instead of in binary. DecimalOf and DecimalOfCents split their input
 * at the point and pass both halves to RoundDigits, which settles the number of decimals and drops
 * leading zeros. PlainText and CentsOf take the resulting DecimalDigits further.
 */
#include "platform/values/decimal_text.h"

#include <charconv>
#include <cmath>

namespace kav {

namespace {

bool AllZero(std::string_view digits) { return digits.find_first_not_of('0') == digits.npos; }

// Adds one unit in the last place of the decimal number `digits`.
void Increment(std::string& digits) {
  // The carry runs leftwards through nines: "199" becomes "200". When no other digit stops it, a 1
  // goes in front, so "99" becomes "100".
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

DecimalDigits RoundDigits(bool negative, std::string_view whole, std::string_view frac,
                          int decimals) {
  if (decimals < 0) decimals = 0;
  const size_t places = static_cast<size_t>(decimals);
  std::string digits(whole);
  bool round_up = false;
  if (frac.size() > places) {
    // The first dropped digit alone decides: 2.675 at 2 places has '5' there, and "267" becomes
    // "268". The sign is kept apart, so halves move away from zero.
    round_up = frac[places] >= '5';
    digits.append(frac.substr(0, places));
  } else {
    digits.append(frac);
    digits.append(places - frac.size(), '0');
  }
  if (round_up) Increment(digits);

  DecimalDigits d;
  // Counted from the end, because a carry may have lengthened the front: 9.99 at 1 place goes from
  // "99" to "100", split as "10" and "0".
  const size_t whole_len = digits.size() - places;
  d.whole = digits.substr(0, whole_len);
  d.frac = digits.substr(whole_len);
  const size_t first = d.whole.find_first_not_of('0');
  d.whole.erase(0, first == std::string::npos ? d.whole.size() : first);
  // Decided after rounding, so -0.004 at 2 places loses its minus.
  d.negative = negative && !(d.whole.empty() && AllZero(d.frac));
  return d;
}

std::optional<DecimalDigits> DecimalOf(double n, int decimals) {
  if (!std::isfinite(n)) return std::nullopt;
  // The shortest fixed form of a double is at most 309 integer digits or
  // about 330 characters for the smallest subnormal.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  const size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view frac = point == text.npos ? std::string_view() : text.substr(point + 1);
  return RoundDigits(negative, whole, frac, decimals);
}

DecimalDigits DecimalOfCents(int64_t cents, int decimals) {
  // Magnitude as unsigned, so that the most negative value has one too.
  uint64_t mag = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  std::string digits = std::to_string(mag);
  // Guarantees an integer digit before the two cents digits: 5 becomes "005", split as "0" and
  // "05".
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  const std::string_view all(digits);
  return RoundDigits(cents < 0, all.substr(0, all.size() - 2), all.substr(all.size() - 2),
                     decimals);
}

std::string PlainText(const DecimalDigits& d) {
  std::string s;
  if (d.negative) s += '-';
  s += d.whole.empty() ? "0" : d.whole;
  if (!d.frac.empty()) {
    s += '.';
    s += d.frac;
  }
  return s;
}

int64_t CentsOf(const DecimalDigits& d) {
  const DecimalDigits r = RoundDigits(d.negative, d.whole, d.frac, 2);
  int64_t mag = kMaxCents;
  // With leading zeros gone, the length bounds the magnitude: 15 digits and 2 decimals stay below
  // 10^17, so the loop cannot overflow.
  if (r.whole.size() <= 15) {
    mag = 0;
    for (char c : r.whole + r.frac) mag = mag * 10 + (c - '0');
    if (mag > kMaxCents) mag = kMaxCents;
  }
  return r.negative ? -mag : mag;
}

}  // namespace kav
