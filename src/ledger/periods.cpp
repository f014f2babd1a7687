#include "ledger/periods.h"

#include <cstdint>

namespace kav {

namespace {

// `date` moved by `days`, empty when either is out of range.
Date AddDays(Date date, int64_t days) {
  if (date.IsEmpty()) return Date();
  const int64_t serial = date.Serial() + days;
  if (serial < 1 || serial > INT32_MAX) return Date();
  return Date::FromSerial(static_cast<int32_t>(serial));
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The day on which a month period begins in year y, month m (1-12): the 1st
// for calendar months, else the day of FIRSTDATE, or the month's last day
// when it is shorter.
int BoundaryDay(const Calendar& cal, int year, int month) {
  if (cal.PERSIZE == 0) return 1;
  const int last = DaysInMonth(year, month);
  return cal.FIRSTDATE.Day() < last ? cal.FIRSTDATE.Day() : last;
}

// Start of the month period `offset` months after the month of FIRSTDATE.
Date MonthBoundary(const Calendar& cal, int64_t offset) {
  const int64_t months = int64_t{cal.FIRSTDATE.Year()} * 12 + (cal.FIRSTDATE.Month() - 1) + offset;
  const int64_t year = FloorDiv(months, 12);
  const int month = static_cast<int>(months - year * 12) + 1;
  if (year < 1 || year > 9999) return Date();
  const int y = static_cast<int>(year);
  return Date::FromYmd(y, month, BoundaryDay(cal, y, month));
}

}  // namespace

Date PERBEGIN(const Calendar& cal, int per) {
  if (cal.FIRSTDATE.IsEmpty()) return Date();
  if (cal.PERSIZE > 0) return AddDays(cal.FIRSTDATE, int64_t{cal.PERSIZE} * (int64_t{per} - 1));
  return MonthBoundary(cal, int64_t{per} - 1);
}

Date PEREND(const Calendar& cal, int per) {
  if (cal.FIRSTDATE.IsEmpty()) return Date();
  if (cal.PERSIZE > 0) return AddDays(cal.FIRSTDATE, int64_t{cal.PERSIZE} * per - 1);
  return AddDays(MonthBoundary(cal, per), -1);
}

int WHATPER(const Calendar& cal, Date dat) {
  if (dat.IsEmpty() || cal.FIRSTDATE.IsEmpty()) return 0;
  if (cal.PERSIZE > 0) {
    // 1 + days / PERSIZE, truncated toward zero (not floored): the dates from
    // 2 * PERSIZE - 1 days before FIRSTDATE up to it all give 0.
    return static_cast<int>((int64_t{cal.PERSIZE} + (dat - cal.FIRSTDATE)) / cal.PERSIZE);
  }
  int per =
      (12 * dat.Year() + dat.Month()) - (12 * cal.FIRSTDATE.Year() + cal.FIRSTDATE.Month()) + 1;
  if (cal.PERSIZE != 0 && dat.Day() < BoundaryDay(cal, dat.Year(), dat.Month())) --per;
  return per;
}

DateClass ClassifyDate(const Calendar& cal, Date TASKDATE, Date SYSUPDATE, Date SYSLPDATE) {
  DateClass c;
  c.CURPERIOD = WHATPER(cal, TASKDATE);
  if (c.CURPERIOD < 0) {
    c.window = DateWindow::kOutside;
    c.message = "Warning Date outside Accounting Periods";
    c.CURPERIOD = 1;
  } else if (TASKDATE <= SYSUPDATE) {
    c.window = DateWindow::kClosed;
    c.message = "Date in closed period - read access only";
  } else if (TASKDATE > SYSLPDATE) {
    c.window = DateWindow::kNext;
    c.message = "Date in next period - read access only except for end of period processing";
    c.EOPOK = true;
  } else {
    c.window = DateWindow::kCurrent;
    c.READONLY = false;
  }
  return c;
}

std::string WindowLine(const Calendar& cal, Date SYSUPDATE, Date SYSLPDATE, DateStyle style) {
  return "Accounting periods - " + DTOC(cal.FIRSTDATE, style) + " to " +
         DTOC(PEREND(cal, cal.MAXPERIODS), style) + " Current Period - " +
         DTOC(SYSUPDATE + 1, style) + " to " + DTOC(SYSLPDATE, style);
}

}  // namespace kav
