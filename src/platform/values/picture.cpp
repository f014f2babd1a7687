#include "platform/values/picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/values/decimal_text.h"
#include "platform/values/text.h"

namespace kav {

namespace {

struct Picture {
  std::string_view functions;  // the letters after "@", e.g. "!"
  std::string_view tmpl;       // the template after the functions
};

// "@! NNNN" is the function "!" and the template "NNNN"; a picture that does
// not begin with "@" is all template.
Picture Split(std::string_view picture) {
  Picture p;
  if (picture.empty() || picture.front() != '@') {
    p.tmpl = picture;
    return p;
  }
  const size_t blank = picture.find(' ');
  p.functions = picture.substr(1, blank == picture.npos ? picture.npos : blank - 1);
  if (blank != picture.npos) p.tmpl = picture.substr(blank + 1);
  return p;
}

bool IsDigitSlot(char c) { return c == '9' || c == '#'; }

size_t DecimalPlaces(std::string_view tmpl) {
  const size_t point = tmpl.find('.');
  if (point == tmpl.npos) return 0;
  size_t n = 0;
  for (char c : tmpl.substr(point + 1)) n += IsDigitSlot(c);
  return n;
}

// Lays the rounded digits into the template; nothing when they do not fit.
std::optional<std::string> Lay(const DecimalDigits& d, std::string_view tmpl) {
  std::string out(tmpl);
  const size_t point = tmpl.find('.');
  const size_t int_end = point == tmpl.npos ? tmpl.size() : point;
  bool int_slots = false;
  for (char c : tmpl.substr(0, int_end)) int_slots = int_slots || IsDigitSlot(c);

  // Integer part from the units leftwards. A zero integer part still shows its
  // units digit, as "  0.50" under "999.99".
  const std::string whole = d.whole.empty() && int_slots ? "0" : d.whole;
  size_t left = whole.size();  // digits not yet placed
  size_t first_digit = int_end;
  for (size_t i = int_end; i-- > 0;) {
    const char c = tmpl[i];
    if (IsDigitSlot(c)) {
      out[i] = left > 0 ? whole[--left] : ' ';
      if (out[i] != ' ') first_digit = i;
    } else if (c == ',') {
      out[i] = left > 0 ? ',' : ' ';
    }
  }
  if (left > 0) return std::nullopt;

  // The sign takes the blank just before the first digit shown (before the
  // point when there are no integer digits).
  if (d.negative) {
    if (first_digit == 0 || out[first_digit - 1] != ' ') return std::nullopt;
    out[first_digit - 1] = '-';
  }

  if (point != tmpl.npos) {
    size_t next = 0;
    for (size_t i = point + 1; i < tmpl.size(); ++i) {
      if (IsDigitSlot(tmpl[i])) out[i] = d.frac[next++];
    }
  }
  return out;
}

// A figure too wide for its picture drops the thousands separators and uses
// their places for digits ("-50000000.00" under "99,999,999.99"), so that a
// balance is still read in full where it fits; only when even that does not
// fit does it show as asterisks.
std::string LayNumber(const std::optional<DecimalDigits>& d, std::string_view tmpl) {
  if (!d) return std::string(tmpl.size(), '*');
  if (std::optional<std::string> laid = Lay(*d, tmpl)) return *laid;
  const size_t separators = std::count(tmpl.begin(), tmpl.end(), ',');
  if (separators > 0) {
    std::string plain(separators, '9');
    for (char c : tmpl) {
      if (c != ',') plain += c;
    }
    if (std::optional<std::string> laid = Lay(*d, plain)) return *laid;
  }
  return std::string(tmpl.size(), '*');
}

}  // namespace

std::string TRANSFORM(double n, std::string_view picture) {
  const std::string_view tmpl = Split(picture).tmpl;
  if (tmpl.empty()) {
    // No template: the number as written, to its last decimal.
    if (!std::isfinite(n)) return "*";
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
    return std::string(buf, res.ptr);
  }
  return LayNumber(DecimalOf(n, static_cast<int>(DecimalPlaces(tmpl))), tmpl);
}

std::string TRANSFORM(Money m, std::string_view picture) {
  const std::string_view tmpl = Split(picture).tmpl;
  if (tmpl.empty()) return ToString(m);
  return LayNumber(DecimalOfCents(m.cents(), static_cast<int>(DecimalPlaces(tmpl))), tmpl);
}

std::string TRANSFORM(std::string_view text, std::string_view picture) {
  const Picture p = Split(picture);
  const bool all_upper = p.functions.find('!') != std::string_view::npos;
  if (p.tmpl.empty()) {
    std::string out(text);
    if (all_upper) {
      for (char& c : out) c = UpperCp437(c);
    }
    return out;
  }
  // Position by position: the value's character under a template slot, the
  // template's own character elsewhere (the "-" of an account mask).
  std::string out(p.tmpl.size(), ' ');
  for (size_t i = 0; i < p.tmpl.size(); ++i) {
    const char slot = p.tmpl[i];
    const char c = i < text.size() ? text[i] : ' ';
    switch (slot) {
      case '!':
        out[i] = UpperCp437(c);
        break;
      case '9':
      case '#':
      case 'A':
      case 'N':
      case 'X':
      case 'L':
      case 'Y':
        out[i] = all_upper ? UpperCp437(c) : c;
        break;
      default:
        out[i] = slot;
        break;
    }
  }
  return out;
}

}  // namespace kav
