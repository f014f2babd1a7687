// Accounting periods: period boundaries and the period of a date for the
// three kinds of calendar, and the classification of the session date.
#include "ledger/periods.h"

#include <gtest/gtest.h>

namespace kav {
namespace {

// Checks the arithmetic of accounting periods against dates worked out by hand, then by a sweep
// over many calendars. Tables of cases go through two helpers, one for the first and last day of a
// period, the other for the period of a date. The sweep then requires the two directions to agree
// and the periods to leave no gaps. The last tests build on this arithmetic: they place a session
// date relative to the closed and current periods and print the window line.
Date D(int y, int m, int d) { return Date::FromYmd(y, m, d); }

// The second value selects the arithmetic: a positive number is a period length in days, 0 means
// calendar months, and -1 means months that begin on the first date's day of the month.
Calendar Weekly() { return {D(1987, 1, 5), 7, "W", 52}; }
Calendar Months() { return {D(1987, 7, 1), 0, "M", 12}; }
Calendar FixedDay() { return {D(1986, 12, 16), -1, "M", 12}; }

// Both dates belong to the period: end is its last day, not the first day of the next.
struct Boundary {
  int per;
  Date begin, end;
};

void ExpectBoundaries(const Calendar& cal, std::initializer_list<Boundary> cases) {
  for (const Boundary& b : cases) {
    // The period number is added to the message because the loop runs many cases through the same
    // line.
    EXPECT_EQ(PERBEGIN(cal, b.per), b.begin) << "PERBEGIN(" << b.per << ")";
    EXPECT_EQ(PEREND(cal, b.per), b.end) << "PEREND(" << b.per << ")";
  }
}

struct PeriodOf {
  Date date;
  int per;
};

void ExpectPeriods(const Calendar& cal, std::initializer_list<PeriodOf> cases) {
  for (const PeriodOf& c : cases) EXPECT_EQ(WHATPER(cal, c.date), c.per) << c.date.Dtos();
}

TEST(Periods, FixedLength) {
  // Period n begins (n - 1) * 7 days after the first date. For 52 that is 357 days after 5
  // January, 28 December. The number of periods in the calendar is no limit, and 0 and below count
  // backwards.
  ExpectBoundaries(Weekly(), {
                                 {1, D(1987, 1, 5), D(1987, 1, 11)},
                                 {2, D(1987, 1, 12), D(1987, 1, 18)},
                                 {52, D(1987, 12, 28), D(1988, 1, 3)},
                                 {60, D(1988, 2, 22), D(1988, 2, 28)},  // past MAXPERIODS
                                 {0, D(1986, 12, 29), D(1987, 1, 4)},
                             });
  // From the first date on, the period is the whole weeks elapsed plus 1: 4 January 1988 is 364
  // days on, so 52 + 1 = 53. Before it, period 0 takes 13 days instead of 7, so 23 December 1986
  // gives 0 although PERBEGIN and PEREND place it in period -1.
  ExpectPeriods(Weekly(), {
                              {D(1987, 1, 5), 1},
                              {D(1987, 1, 11), 1},
                              {D(1987, 1, 12), 2},
                              {D(1987, 1, 1), 0},
                              {D(1986, 12, 23), 0},   // 13 days before: still 0
                              {D(1986, 12, 22), -1},  // 14 days before
                              {D(1986, 12, 16), -1},
                              {D(1986, 12, 15), -2},
                              {D(1988, 1, 4), 53},
                          });
  // Thirteen periods of 28 days make 364, one short of the year, so 31 December already falls in
  // period 14, past the calendar's 13.
  const Calendar four_week{D(2026, 1, 1), 28, "M", 13};
  EXPECT_EQ(PEREND(four_week, 13), D(2026, 12, 30));
  EXPECT_EQ(WHATPER(four_week, D(2026, 12, 31)), 14);
}

TEST(Periods, CalendarMonths) {
  // Period n is the month n - 1 months after the first: 20 is 19 months after July 1987, February
  // 1989. The last day follows the month's length, 29 in February 1988 and 28 in 1989.
  ExpectBoundaries(Months(), {
                                 {1, D(1987, 7, 1), D(1987, 7, 31)},
                                 {6, D(1987, 12, 1), D(1987, 12, 31)},
                                 {7, D(1988, 1, 1), D(1988, 1, 31)},
                                 {8, D(1988, 2, 1), D(1988, 2, 29)},
                                 {20, D(1989, 2, 1), D(1989, 2, 28)},
                                 {99, D(1995, 9, 1), D(1995, 9, 30)},
                                 {0, D(1987, 6, 1), D(1987, 6, 30)},
                                 {-6, D(1986, 12, 1), D(1986, 12, 31)},
                             });
  // Unlike fixed lengths, months before the calendar each keep their own number: all of June 1987
  // is 0, and 31 May is already -1.
  ExpectPeriods(Months(), {
                              {D(1987, 7, 1), 1},
                              {D(1987, 7, 31), 1},
                              {D(1987, 12, 31), 6},
                              {D(1988, 1, 1), 7},
                              {D(1988, 2, 29), 8},
                              {D(1987, 6, 30), 0},  // the month before the first
                              {D(1987, 6, 1), 0},
                              {D(1987, 5, 31), -1},
                              {D(1988, 7, 1), 13},
                          });
}

TEST(Periods, FixedDayMonths) {
  ExpectBoundaries(FixedDay(), {
                                   {1, D(1986, 12, 16), D(1987, 1, 15)},
                                   {2, D(1987, 1, 16), D(1987, 2, 15)},
                                   {12, D(1987, 11, 16), D(1987, 12, 15)},
                                   {0, D(1986, 11, 16), D(1986, 12, 15)},
                               });
  // The month alone does not decide: 10 January is one month after December but before the 16th,
  // so it still belongs to period 1.
  ExpectPeriods(FixedDay(), {
                                {D(1986, 12, 16), 1},
                                {D(1987, 1, 10), 1},
                                {D(1987, 1, 15), 1},
                                {D(1987, 1, 16), 2},
                                {D(1986, 12, 15), 0},
                                {D(1986, 11, 16), 0},
                                {D(1986, 11, 15), -1},
                                {D(1987, 12, 16), 13},
                            });
}

// A start on the 29th to 31st: where the month is shorter, its last day is
// the boundary.
TEST(Periods, FixedDayMonthsFromTheEndOfAMonth) {
  // Each boundary is worked out from the first date, not from the boundary before it. That is why
  // period 3 begins on 31 March again after period 2 began on 28 February; stepping on from the
  // shortened day would stay on the 28th.
  const Calendar cal{D(1987, 1, 31), -1, "M", 14};
  ExpectBoundaries(cal, {
                            {1, D(1987, 1, 31), D(1987, 2, 27)},
                            {2, D(1987, 2, 28), D(1987, 3, 30)},
                            {3, D(1987, 3, 31), D(1987, 4, 29)},
                            {4, D(1987, 4, 30), D(1987, 5, 30)},
                            {13, D(1988, 1, 31), D(1988, 2, 28)},
                            {14, D(1988, 2, 29), D(1988, 3, 30)},
                        });
  // The day has to be compared with the shortened boundary: 28 February 1987 opens period 2 though
  // 28 is less than 31, while in 1988 the 28th still belongs to period 13.
  ExpectPeriods(cal, {
                         {D(1987, 2, 27), 1},
                         {D(1987, 2, 28), 2},
                         {D(1987, 3, 30), 2},
                         {D(1987, 3, 31), 3},
                         {D(1988, 2, 28), 13},
                         {D(1988, 2, 29), 14},
                         {D(1987, 1, 30), 0},
                     });
  const Calendar the_29th{D(1987, 1, 29), -1, "M", 12};
  EXPECT_EQ(PERBEGIN(the_29th, 2), D(1987, 2, 28));
  EXPECT_EQ(PEREND(the_29th, 2), D(1987, 3, 28));
  // February 1988 has a 29th, so the start is not moved here as it was in 1987.
  EXPECT_EQ(PERBEGIN(the_29th, 14), D(1988, 2, 29));
}

// Every kind, every period from well before the calendar to well after it:
// the periods tile the days, and WHATPER finds each day's period.
TEST(Periods, BoundariesAreConsecutiveAndAgreeWithWhatper) {
  const Calendar calendars[] = {
      Weekly(),
      {D(1987, 1, 5), 14, "F", 26},
      {D(1987, 1, 5), 28, "M", 13},
      Months(),
      FixedDay(),
      {D(1987, 1, 29), -1, "M", 12},
      {D(1987, 1, 30), -1, "M", 12},
      {D(1987, 1, 31), -1, "M", 12},
      {D(1999, 8, 31), -1, "M", 12},
  };
  for (const Calendar& cal : calendars) {
    // The range crosses several Februaries, leap and ordinary, and runs beyond both ends of each
    // calendar.
    for (int per = -30; per <= 130; ++per) {
      const Date begin = PERBEGIN(cal, per);
      const Date end = PEREND(cal, per);
      // ASSERT stops the sweep at the first wrong period; later ones would mostly repeat the same
      // failure.
      ASSERT_FALSE(begin.IsEmpty());
      ASSERT_LE(begin, end) << cal.FIRSTDATE.Dtos() << " per " << per;
      // The day after one period's end must be the next one's first day, which rules out both a
      // gap and an overlap.
      ASSERT_EQ(end + 1, PERBEGIN(cal, per + 1)) << cal.FIRSTDATE.Dtos() << " per " << per;
      // Fixed-length periods before the calendar all truncate toward 0.
      if (cal.PERSIZE > 0 && per <= 0) continue;
      // The first and last days are tested because an error of one day shows there first.
      ASSERT_EQ(WHATPER(cal, begin), per) << cal.FIRSTDATE.Dtos() << " " << begin.Dtos();
      ASSERT_EQ(WHATPER(cal, end), per) << cal.FIRSTDATE.Dtos() << " " << end.Dtos();
    }
  }
}

TEST(Periods, EmptyDatesAndFarPeriods) {
  const Calendar none{Date(), 7, "W", 52};
  EXPECT_TRUE(PERBEGIN(none, 1).IsEmpty());
  EXPECT_TRUE(PEREND(none, 1).IsEmpty());
  // Without a first date or a date to place, the answer is 0. That is also the number of the
  // period just before the calendar, so 0 alone does not tell the two apart.
  EXPECT_EQ(WHATPER(none, D(1987, 1, 1)), 0);
  EXPECT_EQ(WHATPER(Weekly(), Date()), 0);
  // The number itself fits an int, but multiplied by 7 days it would not fit in 32 bits. The
  // result must be an empty date, not a wrapped one.
  EXPECT_TRUE(PEREND(Weekly(), 2'000'000'000).IsEmpty());
  EXPECT_TRUE(PERBEGIN(Months(), 2'000'000'000).IsEmpty());
  EXPECT_TRUE(PERBEGIN(Months(), -2'000'000'000).IsEmpty());
}

TEST(ClassifyDate, FourKindsOfSessionDate) {
  // Calendar months from July 1987; periods 1 and 2 closed, 3 current.
  const Calendar cal = Months();
  // up is the last day of the last closed period and lp the last day of the current one. Both days
  // are inclusive: 31 August is closed, 30 September is current, and 1 October is next.
  const Date up = D(1987, 8, 31);
  const Date lp = D(1987, 9, 30);
  struct Case {
    Date date;
    DateWindow window;
    int curperiod;
    bool readonly, eopok;
    const char* message;
  } cases[] = {
      {D(1987, 9, 15), DateWindow::kCurrent, 3, false, false, ""},
      {lp, DateWindow::kCurrent, 3, false, false, ""},
      {D(1987, 9, 1), DateWindow::kCurrent, 3, false, false, ""},
      {up, DateWindow::kClosed, 2, true, false, "Date in closed period - read access only"},
      {D(1987, 7, 1), DateWindow::kClosed, 1, true, false,
       "Date in closed period - read access only"},
      {D(1987, 10, 1), DateWindow::kNext, 4, true, true,
       "Date in next period - read access only except for end of period processing"},
      // A later year than the calendar's end is the next period, not outside.
      {D(1990, 3, 1), DateWindow::kNext, 33, true, true,
       "Date in next period - read access only except for end of period processing"},
      // The month before the first gives period 0: closed, not outside.
      {D(1987, 6, 10), DateWindow::kClosed, 0, true, false,
       "Date in closed period - read access only"},
      {D(1987, 5, 31), DateWindow::kOutside, 1, true, false,
       "Warning Date outside Accounting Periods"},
  };
  for (const Case& c : cases) {
    const DateClass got = ClassifyDate(cal, c.date, up, lp);
    EXPECT_EQ(got.window, c.window) << c.date.Dtos();
    // The number is the one WHATPER gives, except outside the calendar: 31 May 1987 would be -1
    // but is reported as 1.
    EXPECT_EQ(got.CURPERIOD, c.curperiod) << c.date.Dtos();
    EXPECT_EQ(got.READONLY, c.readonly) << c.date.Dtos();
    EXPECT_EQ(got.EOPOK, c.eopok) << c.date.Dtos();
    EXPECT_EQ(got.message, c.message) << c.date.Dtos();
  }
}

TEST(ClassifyDate, WindowLineInBothStyles) {
  const Calendar cal = Months();
  // The first range runs from the start of period 1 to the end of period 12. The current period
  // starts the day after the closed date, 1 September, and ends on the second date passed.
  EXPECT_EQ(WindowLine(cal, D(1987, 8, 31), D(1987, 9, 30), DateStyle::kDayMonth),
            "Accounting periods - 01/07/87 to 30/06/88 Current Period - 01/09/87 to 30/09/87");
  EXPECT_EQ(WindowLine(cal, D(1987, 8, 31), D(1987, 9, 30), DateStyle::kMonthDay),
            "Accounting periods - 07/01/87 to 06/30/88 Current Period - 09/01/87 to 09/30/87");
}

}  // namespace
}  // namespace kav
