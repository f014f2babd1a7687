// A calendar day, or the empty date, with day arithmetic and the two text
// styles of the session ("DD/MM/YY" and "MM/DD/YY").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kav {

enum class DateStyle { kDayMonth, kMonthDay };  // "DD/MM/YY", "MM/DD/YY"

class Date {
 public:
  Date() = default;  // the empty date

  // The day y-m-d; the empty date when it is not a valid Gregorian day
  // (years 1 to 9999).
  static Date FromYmd(int year, int month, int day);
  // "YYYYMMDD" as stored in a DBF D field; blanks or an invalid day give the
  // empty date.
  static Date FromDtos(std::string_view text);
  // Days since 0001-01-01 (which is serial 1); 0 is the empty date.
  static Date FromSerial(int32_t serial);

  bool IsEmpty() const { return serial_ == 0; }
  int Year() const;       // 0 for the empty date
  int Month() const;      // 0 for the empty date
  int Day() const;        // 0 for the empty date
  int DayOfWeek() const;  // 1 = Sunday ... 7 = Saturday; 0 for the empty date
  int32_t Serial() const { return serial_; }

  // "YYYYMMDD"; eight blanks for the empty date.
  std::string Dtos() const;

  // The empty date stays empty under arithmetic, and so does a result
  // outside years 1 to 9999.
  Date operator+(int days) const;
  Date operator-(int days) const;
  // Days from `other` to this date; 0 when either is empty.
  int operator-(Date other) const;

  // The empty date sorts before every day.
  auto operator<=>(const Date&) const = default;

 private:
  int32_t serial_ = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12

// Two-digit years: 00..49 are 2000..2049 and 50..99 are 1950..1999, a fixed
// window (so 87 is 1987 and 26 is 2026).
int ExpandYear(int two_digit_year);

// The date as eight characters in the style; "  /  /  " for the empty date.
std::string DTOC(Date date, DateStyle style);
// Text in the style to a date: only a valid calendar day in exactly that
// style is accepted ("15/01/26"); anything else gives the empty date. A
// two-character part may have a blank before or after its digit (" 5" is 5),
// as the date entry reads it; a blank year is 00.
Date CTOD(std::string_view text, DateStyle style);

// Sortable text of a date for index keys: the year in four characters, then
// month and day each right-aligned in two ("1987 3 5" for 5 March 1987), so
// keys sort by date. Eight blanks for the empty date, which sorts first.
std::string DATEIDX(Date date);

}  // namespace kav
