#include "shell/session_date.h"

#include "platform/terminal/keys.h"
#include "platform/values/strval.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/screen_rows.h"
#include "shell/terminate.h"

namespace kav {
namespace {

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A two-character part of the text as a number (VAL: blanks give 0).
int Part(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  return static_cast<int>(VAL(text.substr(at, 2)));
}

}  // namespace

Refusal CheckDateText(std::string_view text, DateStyle style) {
  const bool day_first = style == DateStyle::kDayMonth;
  const int day = Part(text, day_first ? 0 : 3);
  const int month = Part(text, day_first ? 3 : 0);
  const int year = Part(text, 6);
  if (month < 1 || month > 12) return Refusal("Invalid Month");
  const int days = month == 2 && year % 4 == 0 ? 29 : kMonthDays[month - 1];
  if (day < 1 || day > days) return Refusal("Invalid Day");
  return Refusal();
}

bool GETDATE(Session& s, int ROW, int COL, Date& DAT, bool TOK) {
  std::string text = DTOC(DAT, s.date_style);
  for (;;) {
    Form form = NewForm(s);
    form.Get(ROW, COL, text, "99/99/99");
    form.Read();
    const bool escaped = form.last_key() == kKeyEsc;
    if (escaped && TOK) TERMINATE(s);
    ClearLineRow(s, kMessageRow);
    Refusal checked = CheckDateText(text, s.date_style);
    // The two-digit years cover 1950 to 2049, where the rule above is the
    // calendar's, so an accepted text always converts; the test is a guard.
    Date accepted = !checked ? CTOD(text, s.date_style) : Date();
    if (!checked && accepted.IsEmpty()) checked = Refusal("Invalid Day");
    if (checked) {
      ERRLST(s, checked.message);
      continue;
    }
    DAT = accepted;
    return !escaped;
  }
}

void DATE(Session& s, bool TERMOK) {
  MENUT(s, s.TASKID + " DATE SETTING");
  // The hint follows the style the field is read in, which ENVIRN sets from BRIT.
  const bool day_first = s.date_style == DateStyle::kDayMonth;
  Say(s, 20, 25, day_first ? "Current Date          DD/MM/YY" : "Current Date          MM/DD/YY");
  Date date = CTOD(s.TASKDATE, s.date_style);
  GETDATE(s, 20, 38, date, TERMOK);
  s.TASKDATE = DTOC(date, s.date_style);
}

}  // namespace kav
