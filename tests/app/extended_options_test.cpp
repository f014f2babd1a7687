// The extended options: the menu and its letters, the manager password in
// front of E to H, the date style switch and the company name.
#include "app/extended_options.h"

#include <gtest/gtest.h>

#include <string>

#include "app/main_menu.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/headless_console.h"
#include "shell/password_hash.h"
#include "support/ledger_fixture.h"

namespace kav {
namespace {

// Goes between an entry's letter and its text and takes six screen columns: two blanks, three
// symbols and one blank.
const std::string p = "  ═»» ";

// Each test gets a new object, and so its own ledger, with the manager password already set. Tests
// feed a key script to the menu, then read the screen rows, the session and the stored settings.
class ExtendedOptionsTest : public ::testing::Test {
 protected:
  ExtendedOptionsTest() {
    Table system = Table::Open(s().dir, s().files.SYSFILE);
    LocateSystemRecord(system, s().PROJID);
    // The stored value is made from upper-case BOSS, while the tests type boss and are let in, so
    // letter case must be evened out before the two are compared.
    system.SetStr("SYSMANPW", ENCRIPT("BOSS"));
    // The menu appends the chosen letter to this ID, so L becomes LG inside option G. A script
    // that ends inside an option leaves the longer ID behind, which is why some tests set L again
    // before the next run.
    s().SCNID = "L";
  }
  Session& s() { return fx_.s(); }
  // Runs the menu on `keys`; true when it returned (Q), false when the keys
  // ran out first.
  bool Run(std::string_view keys) {
    fx_.Keys(keys);
    return fx_.RunScreen([&] { KAVEXTOP(s()); });
  }
  // Opened anew on each call, so a check reads the stored setting and not the session's copy of
  // it.
  Table Environ() { return Table::Open(s().dir, s().ENVIRON); }

  LedgerFixture fx_;
};

TEST_F(ExtendedOptionsTest, DrawsItsEightEntriesInTwoColumns) {
  // With no keys the menu draws itself and stops at its first key read, which leaves the screen in
  // place for the checks.
  EXPECT_FALSE(Run(""));
  // The title has 21 characters, and centring it in 80 columns leaves (80 - 21) / 2, rounded down
  // to 29, blanks before it.
  EXPECT_EQ(fx_.At(3, 0, 80), std::string(29, ' ') + "EXTENDED OPTIONS MENU");
  EXPECT_EQ(fx_.At(8, 4, 30), "A" + p + "Change KAV Date");
  EXPECT_EQ(fx_.At(10, 4, 30), "B" + p + "Change Date Format");
  EXPECT_EQ(fx_.At(12, 4, 30), "C" + p + "Select printer");
  EXPECT_EQ(fx_.At(14, 4, 30), "D" + p + "Modify printer list");
  EXPECT_EQ(fx_.At(8, 38, 40), "E" + p + "Change Screen Currency Symbol");
  EXPECT_EQ(fx_.At(10, 38, 40), "F" + p + "Change Company Name");
  EXPECT_EQ(fx_.At(12, 38, 40), "G" + p + "Manager Menu");
  EXPECT_EQ(fx_.At(14, 38, 40), "H" + p + "Repair Menu");
  EXPECT_NE(fx_.Row(21).find("QUIT to return to MAIN menu"), std::string::npos);
}

TEST_F(ExtendedOptionsTest, QReturnsWithTheScreenIdAsEntered) {
  EXPECT_TRUE(Run("Q"));
  EXPECT_EQ(s().SCNID, "L");
  EXPECT_TRUE(Run("{Esc}"));
}

TEST_F(ExtendedOptionsTest, EToHAskForTheManagerPasswordOnRow20) {
  EXPECT_FALSE(Run("E"));
  // Reading starts at column 1, so 11 blanks put the prompt at column 12. It is 29 characters
  // long, the same area that the test of options A to D searches.
  EXPECT_EQ(fx_.At(20, 1, 78), std::string(11, ' ') + "Please enter Manager password");
}

// A wrong manager password for E, F, G or H runs nothing.
TEST_F(ExtendedOptionsTest, AWrongManagerPasswordRunsNothing) {
  for (const ExtendedOption& o : ExtendedOptions()) {
    if (!o.manager_only) continue;
    const char letter = o.letter;
    s().SCNID = "L";
    // False here means that the menu did not return after the refusal but went on to wait for
    // another key.
    EXPECT_FALSE(Run(std::string(1, letter) + "wrong{Enter}")) << letter;
    EXPECT_EQ(fx_.Message(), "Invalid password") << letter;
    EXPECT_EQ(fx_.At(3, 0, 80), std::string(29, ' ') + "EXTENDED OPTIONS MENU") << letter;
    EXPECT_EQ(s().SCNID, "L") << letter;
  }
  // Holds for an empty or all-blank field: option F, tried in the loop, stored no name.
  EXPECT_EQ(Environ().Str("ENVCONAME").find_first_not_of(' '), std::string::npos);
}

TEST_F(ExtendedOptionsTest, TheManagerPasswordOpensTheManagerMenu) {
  EXPECT_FALSE(Run("Gboss{Enter}"));
  EXPECT_EQ(s().SCNID, "LG");
  EXPECT_EQ(fx_.At(3, 34, 12), "MANAGER MENU");
  // The run above ended inside the manager menu and left LG.
  s().SCNID = "L";
  EXPECT_TRUE(Run("Gboss{Enter}QQ"));  // Q of the manager menu, then of this one
  EXPECT_EQ(s().SCNID, "L");
}

TEST_F(ExtendedOptionsTest, TheManagerPasswordRunsTheCurrencySymbolAndTheCompanyName) {
  // The password is typed again before F: having passed it for E does not carry over to the next
  // option.
  EXPECT_TRUE(Run("Eboss{Enter}156{Enter}Y{Enter}Fboss{Enter}Film Co{Enter}Q"));
  // The 156 typed above is the character's decimal code: 9 * 16 + 12 = 156, hex 9C.
  EXPECT_EQ(s().SDOLLAR, "\x9C");  // the pound sign of code page 437
  EXPECT_EQ(Environ().Str("ENVDOLLAR"), "\x9C");
  EXPECT_EQ(s().COMNAME, "Film Co");
  // Eight characters take in the blank after the seven of the name, so a longer stored name would
  // fail.
  EXPECT_EQ(Environ().Str("ENVCONAME").substr(0, 8), "Film Co ");
}

TEST_F(ExtendedOptionsTest, OptionsAToDNeverAskForThePassword) {
  const std::pair<char, std::string> cases[] = {
      {'A', "KAV DATE SETTING"},
      {'B', "DATE FORMAT SELECTION MENU"},
      {'C', "PRINTER MENU"},
      {'D', "PRINTER MODIFICATIONS"},
  };
  for (const auto& [letter, title] : cases) {
    s().SCNID = "L";
    EXPECT_FALSE(Run(std::string(1, letter))) << letter;
    // The option's own title after a single key shows that nothing was asked in between.
    EXPECT_NE(fx_.Row(3).find(title), std::string::npos) << letter << ": " << fx_.Row(3);
    EXPECT_EQ(fx_.At(20, 12, 29).find("Manager"), std::string::npos) << letter;
    EXPECT_EQ(s().SCNID, std::string("L") + letter);
  }
}

TEST_F(ExtendedOptionsTest, OnlyEToHNeedTheManagerPassword) {
  // Compares both ways: a flag set on A to D fails just as one missing on E to H does.
  for (const ExtendedOption& o : ExtendedOptions()) EXPECT_EQ(o.manager_only, o.letter >= 'E');
}

TEST_F(ExtendedOptionsTest, TheManagerPasswordOpensTheRepairMenu) {
  EXPECT_FALSE(Run("Hboss{Enter}"));
  EXPECT_EQ(s().SCNID, "LH");
  EXPECT_NE(fx_.Row(3).find("REPAIR MAIN MENU"), std::string::npos) << fx_.Row(3);
}

TEST_F(ExtendedOptionsTest, ChangingTheSessionDateKeepsEscAsTheOldDate) {
  EXPECT_TRUE(Run("A{Esc}Q"));
  EXPECT_EQ(s().TASKDATE, "15/01/26");
  // The date is typed as six digits without separators; 200126 becomes 20/01/26.
  EXPECT_TRUE(Run("A200126{Enter}Q"));
  EXPECT_EQ(s().TASKDATE, "20/01/26");
}

TEST_F(ExtendedOptionsTest, MainMenuLetterLOpensTheExtendedOptions) {
  fx_.Keys("L");
  EXPECT_FALSE(fx_.RunScreen([&] { MainMenu(s()); }));
  // The main menu itself sets the ID that the fixture's constructor assigns by hand.
  EXPECT_EQ(s().SCNID, "L");
  EXPECT_EQ(fx_.At(3, 0, 80), std::string(29, ' ') + "EXTENDED OPTIONS MENU");
}

// The date style switch: 05/11/87 day first is 11/05/87 month first, the
// same date; choosing the style in force changes nothing.
TEST_F(ExtendedOptionsTest, SwitchingTheDateStyleExchangesDayAndMonth) {
  // Day and month are both 12 or less, so the text is a valid date in either style and a missed
  // exchange would show only as a wrong date.
  s().TASKDATE = "05/11/87";
  // Taken before the switch, so that the new text, read in the new style, can be compared with the
  // same calendar date.
  const Date date = CTOD(s().TASKDATE, s().date_style);
  fx_.Keys("A");
  EXPECT_FALSE(fx_.RunScreen([&] { DATEFMT(s()); }));
  EXPECT_EQ(fx_.At(24, 0, 80), " Current Date Format - DD/MM/YY");
  EXPECT_EQ(s().TASKDATE, "05/11/87");  // A was in force already

  // Called without RunScreen, so Q has to end the screen; running out of keys would throw and fail
  // the test.
  fx_.Keys("BQ");
  DATEFMT(s());
  EXPECT_EQ(s().TASKDATE, "11/05/87");
  EXPECT_FALSE(s().BRIT);
  EXPECT_EQ(s().date_style, DateStyle::kMonthDay);
  EXPECT_EQ(CTOD(s().TASKDATE, s().date_style), date);
  EXPECT_FALSE(Environ().Bool("ENVBRIT"));
  EXPECT_EQ(fx_.At(24, 0, 80), "");

  fx_.Keys("BBQ");  // the style in force
  DATEFMT(s());
  EXPECT_EQ(s().TASKDATE, "11/05/87");

  fx_.Keys("AQ");
  DATEFMT(s());
  EXPECT_EQ(s().TASKDATE, "05/11/87");
  EXPECT_TRUE(s().BRIT);
  EXPECT_TRUE(Environ().Bool("ENVBRIT"));
}

TEST_F(ExtendedOptionsTest, TheCompanyNameIsStoredAndShownUnderTheTitles) {
  fx_.Keys("Harbourside Pictures{Enter}");
  CHGCNAME(s());
  EXPECT_EQ(fx_.At(20, 5, 20), "Change company name");
  EXPECT_EQ(s().COMNAME, "Harbourside Pictures");
  EXPECT_EQ(s().TITLE, "Harbourside Pictures");
  // 21 characters are the 20 of the name and one blank of padding.
  EXPECT_EQ(Environ().Str("ENVCONAME").substr(0, 21), "Harbourside Pictures ");

  fx_.Keys("Other{Esc}");  // Esc keeps the old name
  CHGCNAME(s());
  EXPECT_EQ(s().COMNAME, "Harbourside Pictures");
  EXPECT_EQ(Environ().Str("ENVCONAME").substr(0, 21), "Harbourside Pictures ");
}

TEST_F(ExtendedOptionsTest, AnEmptySettingsTableTakesNothing) {
  // With no record to write to, both screens must still change the session, and must not append a
  // record of their own.
  Environ().Zap();
  fx_.Keys("BQ");
  DATEFMT(s());
  fx_.Keys("Film Co{Enter}");
  CHGCNAME(s());
  EXPECT_FALSE(s().BRIT);
  EXPECT_EQ(s().COMNAME, "Film Co");
  EXPECT_EQ(Environ().RecCount(), 0u);
}

}  // namespace
}  // namespace kav
