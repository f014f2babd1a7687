/*
 * Turns the raw bytes of a bank file into code page 437 text, cents and days, or reports that they
 * are none. ReadMt940, for example, strips the byte-order mark, guesses one charset for the whole
 * file and passes it to ToCp437 with its texts. ParseAmount, CheckedDate and DigitsValue answer
 * bad input with nullopt or -1, and the reader, which knows the line, then calls RefuseStatement.
 * No state is kept between calls.
 */
#include "banking/statement_text.h"

#include <array>

#include "platform/values/cp437.h"

namespace kav {
namespace {

// Windows-1252's characters at 0x80 to 0x9F; 0 where it has none.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Characters code page 437 lacks that banks write often, as the nearest
// character it has.
char32_t Nearest(char32_t ch) {
  switch (ch) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
      return '\'';
    case 0x201C:
    case 0x201D:
    case 0x201E:
      return '"';
    case 0x2013:
    case 0x2014:
      return '-';
    case 0x00A0:
      return ' ';
    case 0x00AD:  // the soft hyphen banks write in dates ("22\u00AD07")
      return '-';
    default:
      return ch;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Never returns, so a caller may dereference an optional right after the check that refuses an
// empty one.
void RefuseStatement(int line, std::string what) { throw StatementError{line, std::move(what)}; }

Charset GuessCharset(std::string_view bytes) {
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const unsigned char c = static_cast<unsigned char>(rest.front());
    if (c < 0x80) {
      rest.remove_prefix(1);
      continue;
    }
    // NextUtf8 shortens `rest` by what it reads, which keeps the loop moving. One 0xFFFD settles
    // the answer for the whole file.
    if (NextUtf8(rest) == 0xFFFD) return Charset::kWindows1252;
  }
  return Charset::kUtf8;
}

std::string ToCp437(std::string_view text, Charset charset) {
  std::string out;
  out.reserve(text.size());
  bool blank = true;  // no blank at the start, nor two in a row
  auto put = [&out, &blank](char32_t ch) {
    if (ch < 32 || ch == 127) ch = ' ';
    if (ch == ' ') {
      if (!blank) out.push_back(' ');
      blank = true;
      return;
    }
    const int code = UnicodeToCp437(Nearest(ch));
    out.push_back(code < 0 ? '?' : static_cast<char>(code));
    blank = false;
  };
  while (!text.empty()) {
    const unsigned char c = static_cast<unsigned char>(text.front());
    if (charset == Charset::kUtf8) {
      put(NextUtf8(text));
      continue;
    }
    text.remove_prefix(1);
    // The two single-byte sets differ only in 0x80 to 0x9F: byte 0x80 is U+20AC in Windows-1252,
    // while in Latin-1 it is a control code and is written as '?'.
    if (c >= 0x80 && c < 0xA0) {
      const char16_t u = charset == Charset::kWindows1252 ? kWindows1252High[c - 0x80] : 0;
      put(u ? u : U'?');
    } else {
      // ASCII and the bytes from 0xA0 up have their own value as their Unicode number, 0xE9 being
      // U+00E9, so no table is needed.
      put(c);
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Collects whole digits and cents as integers, so no binary fraction can round them. With ',' as
// `decimal` and '.' as `group`, "1.234,56" gives whole 1234 and cents 56, total 123456. Without
// `group` the '.' is no digit and the text is refused.
std::optional<Money> ParseAmount(std::string_view text, char decimal, char group) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const size_t point = text.find(decimal);
  const std::string_view whole_text = text.substr(0, point);
  std::string_view decimal_text =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  int64_t whole = 0;
  int digits = 0;
  int group_digits = 0;  // digits since the start or the last separator
  bool grouped = false;
  for (char c : whole_text) {
    if (group != 0 && c == group) {
      // The first group holds one to three digits, every later one three.
      if (group_digits == 0 || group_digits > 3 || (grouped && group_digits != 3)) {
        return std::nullopt;
      }
      grouped = true;
      group_digits = 0;
      continue;
    }
    // Thirteen digits times 100 stay below 10^15, so neither `whole` nor `total` can overflow
    // int64_t.
    if (!IsDigit(c) || ++digits > 13) return std::nullopt;
    whole = whole * 10 + (c - '0');
    ++group_digits;
  }
  // The loop checks a group only at the separator after it, so the last one is checked here:
  // "1.23" and "1.234." are refused when '.' is the group separator.
  if (grouped && group_digits != 3) return std::nullopt;
  // More decimals are read only when they are zeros ("12.3400", as camt.053
  // may write): a fraction of a cent is never rounded away.
  if (decimal_text.size() > 2 && decimal_text.find_first_not_of('0', 2) != std::string_view::npos) {
    return std::nullopt;
  }
  decimal_text = decimal_text.substr(0, 2);
  int64_t cents = 0;
  for (char c : decimal_text) {
    if (!IsDigit(c)) return std::nullopt;
    cents = cents * 10 + (c - '0');
  }
  // A single decimal counts tenths: ",5" is 50 cents, not 5.
  if (decimal_text.size() == 1) cents *= 10;
  // Refuses an empty text, a lone sign and a lone separator; "12," still passes as 1200 cents.
  if (digits == 0 && decimal_text.empty()) return std::nullopt;
  const int64_t total = whole * 100 + cents;
  return Money::FromCents(negative ? -total : total);
}

std::optional<Date> CheckedDate(int year, int month, int day) {
  const Date d = Date::FromYmd(year, month, day);
  if (d.IsEmpty()) return std::nullopt;
  return d;
}

int DigitsValue(std::string_view digits) {
  // Nine digits reach at most 999999999, which fits an int, and since a sign is refused too, -1
  // can only mean failure.
  if (digits.empty() || digits.size() > 9) return -1;
  int value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

int LineAt(std::string_view text, std::size_t offset) {
  int line = 1;
  // An offset past the end counts the whole text. A line end at `offset` itself is not counted, as
  // it belongs to the line it ends.
  const size_t end = offset < text.size() ? offset : text.size();
  for (size_t i = 0; i < end; ++i) line += text[i] == '\n';
  return line;
}

std::string_view WithoutBom(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

std::string JoinText(std::string a, std::string_view b) {
  if (b.empty()) return a;
  if (!a.empty()) a.push_back(' ');
  a.append(b);
  return a;
}

}  // namespace kav
