// The ledger's calendar of accounting periods: the first and last day of a
// period, the period of a date, and how the session date stands against the
// current period (which decides read-only access and end of period).
#pragma once

#include <string>
#include <utility>

#include "platform/values/date.h"

namespace kav {

// The calendar of the system record; it never changes once the ledger exists.
struct Calendar {
  // A constructor rather than an aggregate: GCC 12 warns of uninitialised
  // strings when an aggregate holding one is a defaulted argument.
  Calendar() = default;
  Calendar(Date first, int persize, std::string pertype, int maxperiods)
      : FIRSTDATE(first), PERSIZE(persize), PERTYPE(std::move(pertype)), MAXPERIODS(maxperiods) {}

  Date FIRSTDATE;  // first day of period 1
  // > 0: periods of that many days (7, 14, 28); 0: calendar months; -1 (any
  // other negative): months running from the day of FIRSTDATE to the day
  // before it in the next month.
  int PERSIZE = 0;
  std::string PERTYPE = "M";  // "W", "F" or "M"; shown and stored only
  int MAXPERIODS = 12;        // 1 to 99
};

// The largest number of periods a new ledger may have.
inline constexpr int MAXPER = 99;

// Fixed-day months starting on the 29th to the 31st: in a month without that
// day the boundary is the month's last day (a ledger starting on 31 January
// has periods beginning 28 or 29 February, 31 March, 30 April, ...). Every
// boundary is worked out this one way, so PEREND(n) + 1 == PERBEGIN(n + 1).

// First day of period `per`; periods before 1 and after MAXPERIODS follow the
// same rules. The empty date when FIRSTDATE is empty or the day falls outside
// years 1 to 9999.
Date PERBEGIN(const Calendar& cal, int per);
// Last day of period `per`: the day before PERBEGIN(per + 1).
Date PEREND(const Calendar& cal, int per);
// The period containing `dat`: 0 or negative before the calendar, above
// MAXPERIODS after it. 0 for an empty date or an empty FIRSTDATE.
int WHATPER(const Calendar& cal, Date dat);

// How the session date stands against the ledger's current period, which
// runs from SYSUPDATE + 1 to SYSLPDATE.
enum class DateWindow {
  kOutside,  // before the calendar (period below 0)
  kClosed,   // on or before SYSUPDATE
  kNext,     // after SYSLPDATE: end of period may run
  kCurrent,  // inside the current period
};

struct DateClass {
  DateWindow window = DateWindow::kOutside;
  int CURPERIOD = 1;     // WHATPER of the date; 1 when it is below 0
  bool READONLY = true;  // false only inside the current period
  bool EOPOK = false;    // true only after the current period
  std::string message;   // the message-line text; empty inside the period
};

// The classification of the main menu: pure, the screen shows the message.
DateClass ClassifyDate(const Calendar& cal, Date TASKDATE, Date SYSUPDATE, Date SYSLPDATE);

// The status line: "Accounting periods - " first day " to " last day of the
// calendar " Current Period - " SYSUPDATE + 1 " to " SYSLPDATE, in the style.
std::string WindowLine(const Calendar& cal, Date SYSUPDATE, Date SYSLPDATE, DateStyle style);

}  // namespace kav
