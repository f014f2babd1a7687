// The classification of the session date at the main menu (the four kinds
// of date, the window line) and the access letter of a chosen entry.
#include "shell/access_window.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/values/text.h"
#include "support/ledger_fixture.h"

namespace kav {
namespace {

// Calendar months from 1 January 2026; period 3 open (SYSUPDATE 28/02/26,
// SYSLPDATE 31/03/26).
LedgerOptions ThirdPeriodOpen() {
  LedgerOptions o;
  o.open_period = 3;
  return o;
}

class AccessWindTest : public ::testing::Test {
 protected:
  AccessWindTest() : fx_(ThirdPeriodOpen()) {
    s().NORMAL = "7/0,0/7,0";
    s().INFO = "14/0,0/7,0";
    s().ERRCOL = "12/0,0/7,0";
    s().screen.SetColour(s().NORMAL);
  }
  Session& s() { return fx_.s(); }
  LedgerFixture fx_;
};

TEST_F(AccessWindTest, TheFourKindsOfSessionDate) {
  struct Case {
    const char* date;
    bool readonly;
    bool eopok;
    int curperiod;
    const char* message;
  };
  const Case cases[] = {
      {"15/03/26", false, false, 3, ""},
      {"01/03/26", false, false, 3, ""},  // the day after SYSUPDATE
      {"31/03/26", false, false, 3, ""},  // SYSLPDATE itself
      {"01/04/26", true, true, 4,
       "Date in next period - read access only except for end of period processing"},
      {"15/06/28", true, true, 30,  // a later year than the calendar: still next period
       "Date in next period - read access only except for end of period processing"},
      {"28/02/26", true, false, 2, "Date in closed period - read access only"},
      {"01/01/26", true, false, 1, "Date in closed period - read access only"},
      {"15/12/25", true, false, 0, "Date in closed period - read access only"},  // period 0
      {"15/11/25", true, false, 1, "Warning Date outside Accounting Periods"},
  };
  for (const Case& c : cases) {
    s().TASKDATE = c.date;
    s().screen.Say(23, 0, std::string(79, ' '));
    s().READONLY = !c.readonly;
    s().EOPOK = !c.eopok;
    ACCESSWIND(s());
    EXPECT_EQ(s().READONLY, c.readonly) << c.date;
    EXPECT_EQ(s().EOPOK, c.eopok) << c.date;
    EXPECT_EQ(s().CURPERIOD, c.curperiod) << c.date;
    EXPECT_EQ(fx_.Row(23), Padded(c.message, 80)) << c.date;
  }
}

TEST_F(AccessWindTest, TheWindowLineGoesOnRow24InInfo) {
  ACCESSWIND(s());
  const std::string window =
      "Accounting periods - 01/01/26 to 31/12/26 Current Period - 01/03/26 to 31/03/26";
  EXPECT_EQ(s().WINDOW, window);
  EXPECT_EQ(fx_.Row(24), Padded(window, 80));
  EXPECT_EQ(s().screen.At(24, 0).attr, 0x0E);
  EXPECT_EQ(s().screen.colour().standard, 0x07);  // back to NORMAL

  s().BRIT = false;
  s().date_style = DateStyle::kMonthDay;
  s().TASKDATE = "03/15/26";
  ACCESSWIND(s());
  EXPECT_EQ(s().WINDOW,
            "Accounting periods - 01/01/26 to 12/31/26 Current Period - 03/01/26 to 03/31/26");
  EXPECT_FALSE(s().READONLY);
}

TEST_F(AccessWindTest, AMessageOfAnEarlierChoiceStaysInsideTheCurrentPeriod) {
  s().TASKDATE = "15/03/26";
  s().screen.Say(23, 0, "No access allowed");
  ACCESSWIND(s());
  EXPECT_EQ(fx_.Text(23, 0, 17), "No access allowed");
}

class GetActionTest : public AccessWindTest {
 protected:
  GetActionTest() {
    // Main menu A W, B R, C blank; report letters from 13: A R, B blank;
    // banking letters from 24: A W, H (position 31) R.
    s().ACCESS =
        Padded("WR WWWWWWWWW", 12) + Padded("R WWWWWWWW", 11) + Padded("WWWWWWWR", 8) + "   ";
    s().READONLY = false;
  }
  struct Result {
    std::string opt;
    std::string action;
  };
  Result Choose(const char* letter, int offset) {
    s().screen.Say(23, 0, std::string(79, ' '));
    std::string opt = letter;
    std::string action = "?";
    GETACTION(s(), opt, action, offset);
    return {opt, action};
  }
};

TEST_F(GetActionTest, BlankReadAndWritePositions) {
  struct Case {
    const char* letter;
    int offset;
    const char* opt;
    const char* action;
  };
  const Case cases[] = {
      {"A", 1, "A", "W"},  {"B", 1, "B", "R"},  {"C", 1, " ", "?"},  {"A", 13, "A", "R"},
      {"B", 13, " ", "?"}, {"C", 13, "C", "W"}, {"A", 24, "A", "W"}, {"H", 24, "H", "R"},
      {"Z", 24, " ", "?"},  // past the access string: no access
  };
  for (const Case& c : cases) {
    const Result r = Choose(c.letter, c.offset);
    EXPECT_EQ(r.opt, c.opt) << c.letter << c.offset;
    EXPECT_EQ(r.action, c.action) << c.letter << c.offset;
    const std::string message = r.opt == " " ? "No access allowed" : "";
    EXPECT_EQ(fx_.Row(23), Padded(message, 80)) << c.letter << c.offset;
  }
}

TEST_F(GetActionTest, ReadOnlyLowersWriteToRead) {
  s().READONLY = true;
  EXPECT_EQ(Choose("A", 1).action, "R");
  EXPECT_EQ(Choose("B", 1).action, "R");
  const Result refused = Choose("C", 1);  // a blank still refuses
  EXPECT_EQ(refused.opt, " ");
  EXPECT_EQ(refused.action, "?");
}

}  // namespace
}  // namespace kav
