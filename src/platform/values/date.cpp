/*
 * Keeps a day as a serial number and works out year, month and day only when a part or a text is
 * wanted. Nonzero serials are set in FromSerial, which turns anything out of range into 0, so
 * invalid days, unreadable texts and arithmetic past the limits all end as the empty date. The
 * conversions count in eras of 400 years, which have 146097 days each, and let the year begin in
 * March so that a leap day comes last. The formatting functions test for the empty date before
 * they ask for its parts.
 */
#include "platform/values/date.h"

namespace kav {

namespace {

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar
// (H. Hinnant's days_from_civil).
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February belong to the previous year here, as its months 10 and 11.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down; yoe then
  // stays within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // (153 * months + 2) / 5 is the number of days before a month counted from March: 0 for March,
  // 31 for April, 61 for May.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01, where era 0 begins, to 1970-01-01.
  return era * 146097 + doe - 719468;
}

struct Ymd {
  int year, month, day;
};

// The inverse of DaysFromCivil, going from era to year, day of the year and month.
Ymd CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing by 365, so that the last day of a leap year stays in
  // its year: day 1460 gives 1459 / 365 = 3, and then doy 365, which is 29 February.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2));
  return {year, month, day};
}

constexpr int64_t kEpochOffset = DaysFromCivil(1, 1, 1) - 1;  // serial 1 is 0001-01-01
constexpr int32_t kMaxSerial = static_cast<int32_t>(DaysFromCivil(9999, 12, 31) - kEpochOffset);

Ymd YmdOf(int32_t serial) { return CivilFromDays(serial + kEpochOffset); }

// Callers add in 64 bits, so a large day count cannot overflow before the range is tested and the
// value narrowed.
Date FromSerialChecked(int64_t serial) {
  if (serial < 1 || serial > kMaxSerial) return Date();
  return Date::FromSerial(static_cast<int32_t>(serial));
}

// Two characters of a date text as GETDATE reads them: digits with blanks
// before or after ("05", " 5", "5 "; "  " is 0). -1 when anything else.
int TwoDigits(std::string_view t) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (digit(t[0]) && digit(t[1])) return (t[0] - '0') * 10 + (t[1] - '0');
  if (t[0] == ' ' && digit(t[1])) return t[1] - '0';
  if (digit(t[0]) && t[1] == ' ') return t[0] - '0';
  if (t[0] == ' ' && t[1] == ' ') return 0;
  return -1;
}

// n must be 0 to 99; Dtos therefore splits the year in two, 1987 into 19 and 87.
void AppendTwo(std::string& s, int n) {
  s += static_cast<char>('0' + n / 10);
  s += static_cast<char>('0' + n % 10);
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

Date Date::FromYmd(int year, int month, int day) {
  // DaysInMonth gives 0 for a month outside 1 to 12, so the day test refuses those too.
  // DaysFromCivil checks nothing itself.
  if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) return Date();
  return FromSerial(static_cast<int32_t>(DaysFromCivil(year, month, day) - kEpochOffset));
}

Date Date::FromDtos(std::string_view text) {
  if (text.size() != 8) return Date();
  int v[8];
  for (int i = 0; i < 8; ++i) {
    if (text[i] < '0' || text[i] > '9') return Date();
    v[i] = text[i] - '0';
  }
  return FromYmd(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

Date Date::FromSerial(int32_t serial) {
  Date d;
  d.serial_ = serial < 1 || serial > kMaxSerial ? 0 : serial;
  return d;
}

int Date::Year() const { return IsEmpty() ? 0 : YmdOf(serial_).year; }
int Date::Month() const { return IsEmpty() ? 0 : YmdOf(serial_).month; }
int Date::Day() const { return IsEmpty() ? 0 : YmdOf(serial_).day; }

int Date::DayOfWeek() const {
  // 0001-01-01 was a Monday (2), so serial 7 is the first Sunday.
  return IsEmpty() ? 0 : serial_ % 7 + 1;
}

std::string Date::Dtos() const {
  if (IsEmpty()) return std::string(8, ' ');
  const Ymd d = YmdOf(serial_);
  std::string s;
  AppendTwo(s, d.year / 100);
  AppendTwo(s, d.year % 100);
  AppendTwo(s, d.month);
  AppendTwo(s, d.day);
  return s;
}

Date Date::operator+(int days) const {
  if (IsEmpty()) return Date();
  return FromSerialChecked(static_cast<int64_t>(serial_) + days);
}

Date Date::operator-(int days) const {
  if (IsEmpty()) return Date();
  return FromSerialChecked(static_cast<int64_t>(serial_) - days);
}

int Date::operator-(Date other) const {
  if (IsEmpty() || other.IsEmpty()) return 0;
  return serial_ - other.serial_;
}

int ExpandYear(int two_digit_year) {
  return two_digit_year < 50 ? 2000 + two_digit_year : 1900 + two_digit_year;
}

std::string DTOC(Date date, DateStyle style) {
  if (date.IsEmpty()) return "  /  /  ";
  const int first = style == DateStyle::kDayMonth ? date.Day() : date.Month();
  const int second = style == DateStyle::kDayMonth ? date.Month() : date.Day();
  std::string s;
  AppendTwo(s, first);
  s += '/';
  AppendTwo(s, second);
  s += '/';
  AppendTwo(s, date.Year() % 100);
  return s;
}

Date CTOD(std::string_view text, DateStyle style) {
  // A text longer than eight characters is accepted only with blanks after.
  if (text.size() < 8 || text.find_first_not_of(' ', 8) != text.npos) return Date();
  // The size test above makes these positions and the substr calls below valid.
  if (text[2] != '/' || text[5] != '/') return Date();
  const int first = TwoDigits(text.substr(0, 2));
  const int second = TwoDigits(text.substr(3, 2));
  const int year = TwoDigits(text.substr(6, 2));
  if (first < 0 || second < 0 || year < 0) return Date();
  const int day = style == DateStyle::kDayMonth ? first : second;
  const int month = style == DateStyle::kDayMonth ? second : first;
  // A blank day or month arrives as 0 and is refused here, while a blank year arrives as 0 and
  // means 2000.
  return Date::FromYmd(ExpandYear(year), month, day);
}

std::string DATEIDX(Date date) {
  if (date.IsEmpty()) return std::string(8, ' ');
  std::string s = std::to_string(date.Year());
  // The blank sorts below the digits, so a padded " 987" comes before "1987"; months and days
  // below 10 are padded for the same reason.
  s.insert(0, 4 - s.size(), ' ');
  const auto append_right = [&s](int n) {
    if (n < 10) s += ' ';
    s += std::to_string(n);
  };
  append_right(date.Month());
  append_right(date.Day());
  return s;
}

}  // namespace kav
