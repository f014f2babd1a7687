// The session date: the month and day check of the date entry in both
// styles, the date screen, and Esc with and without leave to end.
#include "shell/session_date.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/terminal/headless_console.h"
#include "shell/session_fixture.h"
#include "shell/terminate.h"

namespace kav {
namespace {

// The refusal of a check, "" when it accepted the text.
std::string Refusal(const Refusal& checked) {
  EXPECT_EQ(!checked, checked.message.empty());
  return checked.message;
}

TEST(CheckDateTextTest, DayMonthStyle) {
  const std::pair<const char*, const char*> cases[] = {
      {"29/02/88", ""},
      {"29/02/00", ""},  // year 00 counts as divisible by 4
      {"28/02/87", ""},
      {"31/12/99", ""},
      {"29/02/87", "Invalid Day"},
      {"31/04/87", "Invalid Day"},
      {"00/01/26", "Invalid Day"},
      {"32/01/26", "Invalid Day"},
      {"12/13/87", "Invalid Month"},
      {"12/00/87", "Invalid Month"},
      {"  /  /  ", "Invalid Month"},  // blank: month 0
      {"15/  /26", "Invalid Month"},
      {" 5/ 1/26", ""},  // a blank before a digit reads as the number
      {"5 /1 /26", ""},
      {"", "Invalid Month"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(Refusal(CheckDateText(text, DateStyle::kDayMonth)), message) << text;
  }
}

TEST(CheckDateTextTest, MonthDayStyle) {
  const std::pair<const char*, const char*> cases[] = {
      {"02/29/88", ""},
      {"12/31/87", ""},
      {"29/02/88", "Invalid Month"},
      {"02/29/87", "Invalid Day"},
      {"04/31/87", "Invalid Day"},
      {"13/12/87", "Invalid Month"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(Refusal(CheckDateText(text, DateStyle::kMonthDay)), message) << text;
  }
}

class SessionDateTest : public ::testing::Test {
 protected:
  SessionDateTest() { s().TASKDATE = "15/01/26"; }
  Session& s() { return fx_.s(); }
  void UseMonthDay() {
    s().BRIT = false;
    s().date_style = DateStyle::kMonthDay;
  }
  // Runs DATE until the key script runs out, leaving the screen as it was at
  // the key read that found no key.
  void DateUntilKeysRunOut(bool termok) { EXPECT_THROW(DATE(s(), termok), ScriptExhausted); }

  SessionFixture fx_;
};

TEST_F(SessionDateTest, TheDateScreenShowsTheSessionDateAndEnterKeepsIt) {
  fx_.Keys("{Enter}");
  DATE(s(), true);
  EXPECT_EQ(fx_.Text(3, 32, 16), "KAV DATE SETTING");
  EXPECT_EQ(fx_.Text(20, 25, 30), "Current Date 15/01/26 DD/MM/YY");
  EXPECT_EQ(s().TASKDATE, "15/01/26");
  EXPECT_EQ(fx_.console().pending(), 0u);
}

TEST_F(SessionDateTest, AnAcceptedDateIsStoredInTheStyle) {
  fx_.Keys("290288{Enter}");
  DATE(s(), true);
  EXPECT_EQ(s().TASKDATE, "29/02/88");
  EXPECT_EQ(fx_.Text(20, 38, 8), "29/02/88");
}

TEST_F(SessionDateTest, ARefusedDateShowsWhyAndIsReadAgain) {
  const std::pair<const char*, const char*> cases[] = {
      {"290287{Enter}", "Invalid Day"},
      {"310487{Enter}", "Invalid Day"},
      {"121387{Enter}", "Invalid Month"},
  };
  for (const auto& [keys, message] : cases) {
    fx_.Keys(keys);
    DateUntilKeysRunOut(true);
    EXPECT_EQ(fx_.Text(23, 0, 20), std::string(message) + std::string(20 - strlen(message), ' '))
        << keys;
    EXPECT_EQ(s().TASKDATE, "15/01/26") << keys;
  }
  // Typing over the refused text gives a date that is accepted; the next
  // read blanks the message line.
  fx_.Keys("{Home}010387{Enter}");
  DATE(s(), true);
  EXPECT_EQ(s().TASKDATE, "01/03/87");
  EXPECT_EQ(fx_.Row(23), std::string(80, ' '));
}

TEST_F(SessionDateTest, MonthDayStyleReadsMonthFirst) {
  UseMonthDay();
  s().TASKDATE = "01/15/26";
  fx_.Keys("{Enter}");
  DATE(s(), true);
  EXPECT_EQ(fx_.Text(20, 25, 30), "Current Date 01/15/26 MM/DD/YY");
  EXPECT_EQ(s().TASKDATE, "01/15/26");

  fx_.Keys("022988{Enter}");
  DATE(s(), true);
  EXPECT_EQ(s().TASKDATE, "02/29/88");

  fx_.Keys("290288{Enter}");
  DateUntilKeysRunOut(true);
  EXPECT_EQ(fx_.Text(23, 0, 13), "Invalid Month");
}

TEST_F(SessionDateTest, EscAtTheStartUpDateEndsTheProgram) {
  fx_.Keys("12{Esc}");
  EXPECT_THROW(DATE(s(), true), EndOfProgram);
  EXPECT_EQ(fx_.Row(3), std::string(80, ' '));  // TERMINATE cleared the screen
}

TEST_F(SessionDateTest, EscFromTheOptionsKeepsTheSessionDate) {
  fx_.Keys("0203{Esc}");  // the digits typed are undone
  DATE(s(), false);
  EXPECT_EQ(s().TASKDATE, "15/01/26");
  EXPECT_EQ(fx_.console().pending(), 0u);
}

TEST_F(SessionDateTest, GetdateOnABlankDateRefusesItsMonth) {
  Date dat;
  fx_.Keys("{Enter}");
  EXPECT_THROW(GETDATE(s(), 10, 20, dat, false), ScriptExhausted);
  EXPECT_EQ(fx_.Text(10, 20, 8), "  /  /  ");
  EXPECT_EQ(fx_.Text(23, 0, 13), "Invalid Month");

  fx_.Keys("{Home}311299{Enter}");
  EXPECT_TRUE(GETDATE(s(), 10, 20, dat, false));
  EXPECT_EQ(dat, Date::FromYmd(1999, 12, 31));

  // Esc on a valid date keeps it, and says the read ended with Esc.
  fx_.Keys("{Esc}");
  EXPECT_FALSE(GETDATE(s(), 10, 20, dat, false));
  EXPECT_EQ(dat, Date::FromYmd(1999, 12, 31));
}

}  // namespace
}  // namespace kav
