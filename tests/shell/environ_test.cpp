// The settings table and the printer list as ENVIRN loads them, and the
// currency symbol screen CHGENV.
#include "shell/environ.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ledger/delivered.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/headless_console.h"
#include "shell/session_fixture.h"
#include "shell/terminate.h"

namespace kav {
namespace {

// Runs ENVIRN and CHGENV against a freshly laid down data directory and checks the session's
// settings and the stored table. A test may first edit ENVIRON or PRINTERS, then calls ENVIRN,
// which copies the values into the session. CHGENV is driven by queued keys and changes the
// currency symbol in both the session and the table. The constructor's colour flag reaches the
// session fixture, so a derived fixture can ask for a monochrome display.
class EnvironTest : public ::testing::Test {
 protected:
  explicit EnvironTest(bool colour = true) : fx_(Date::FromYmd(2026, 1, 15), "10:30:00", colour) {
    const LayDownResult laid = LayDownDataDirectory(fx_.dir());
    // A gtest ASSERT cannot be used in a constructor, so a failed lay-down is thrown instead.
    if (!laid.ok) throw std::runtime_error(laid.message);
  }
  Session& s() { return fx_.s(); }
  Table Environ() { return Table::Open(s().dir, "ENVIRON"); }

  SessionFixture fx_;
};

class MonochromeEnvironTest : public EnvironTest {
 protected:
  MonochromeEnvironTest() : EnvironTest(false) {}
};

TEST_F(EnvironTest, LoadsTheDeliveredSettingsAndTheFirstPrinter) {
  // These three start with values other than the delivered ones, so the checks below prove that
  // ENVIRN overwrites them.
  s().BRIT = false;
  s().date_style = DateStyle::kMonthDay;
  s().PBOLD = "stale";
  ENVIRN(s());
  EXPECT_EQ(s().SYSFILE, "SYSTEM");
  EXPECT_EQ(s().ENVIRON, "ENVIRON");
  EXPECT_TRUE(s().BRIT);
  EXPECT_EQ(s().date_style, DateStyle::kDayMonth);
  EXPECT_EQ(s().PRTTYPE, 0);
  EXPECT_EQ(s().PAGELEN, 66);
  EXPECT_EQ(s().COMNAME, "");
  EXPECT_EQ(s().SDOLLAR, "$");
  // The colour strings, trailing blanks gone.
  EXPECT_EQ(s().NORMAL, "7/0,15/1,0");
  EXPECT_EQ(s().INFO, "11/0,15/1,0");
  EXPECT_EQ(s().ERRCOL, "15/4,15/1,0");
  EXPECT_EQ(s().GETCOL, "15/1,15/1,0");
  // The plain printer sends no control codes; its money sign is "$".
  EXPECT_EQ(s().PBOLD, "");
  EXPECT_EQ(s().PCOM, "");
  EXPECT_EQ(s().PDOLLAR, "$");
}

TEST_F(MonochromeEnvironTest, AMonochromeDisplayTakesTheMonochromeColours) {
  ENVIRN(s());
  EXPECT_EQ(s().NORMAL, "7/0,0/7,0");
  EXPECT_EQ(s().INFO, "15/0,0/7,0");
  EXPECT_EQ(s().ERRCOL, "0/7,0/7,0");
  EXPECT_EQ(s().GETCOL, "0/7,0/7,0");
}

TEST(GetColTest, TakesTheEnhancedPartTwiceOnBorderZero) {
  // Each pair is a normal colour string and the entry field colour made from it. The second of the
  // comma-separated parts is taken twice and 0 is added: 7/0,15/1,0 gives 15/1,15/1,0. Parts after
  // the third are ignored, and with fewer than three the result is a bare 0.
  const std::pair<const char*, const char*> cases[] = {
      {"7/0,15/1,0", "15/1,15/1,0"},
      {"W/N,N/W,N", "N/W,N/W,0"},
      {"1,2,3,4", "2,2,0"},
      {"7/0,,0", ",,0"},  // an empty enhanced part stays empty
      {"7/0,15/1", "0"},  // two parts
      {"7/0", "0"},       // one part
      {"", "0"},
  };
  for (const auto& [normal, getcol] : cases) EXPECT_EQ(GetColFromNormal(normal), getcol) << normal;
}

TEST_F(EnvironTest, TheChosenPrintersControlStringsLoseOnlyTrailingBlanks) {
  {
    // The inner block ends the table's life before ENVIRN opens the same file.
    Table env = Environ();
    env.SetInt("ENVPRT", 1);  // the second printer, Epson
  }
  ENVIRN(s());
  EXPECT_EQ(s().PRTTYPE, 1);
  EXPECT_EQ(s().PBOLD,
            "\x1B"
            "E");
  EXPECT_EQ(s().XPBOLD,
            "\x1B"
            "F");
  EXPECT_EQ(s().PCOM, "\x0F");
  EXPECT_EQ(s().PRED, "\x1Br5");

  {
    Table printers = Table::Open(s().dir, "PRINTERS");
    printers.AppendBlank();
    printers.SetStr("PRI_NAME", "Blank-ended");
    printers.SetStr("PRI_PBOLD", "\x1B ");  // a last byte of code 32 is lost
    printers.SetStr("PRI_PCOM",
                    " \x1B"
                    "A");  // leading blanks stay
    Table env = Environ();
    // ENVPRT counts from 0, and the delivered list holds three printers, so 3 picks the record
    // just appended.
    env.SetInt("ENVPRT", 3);
  }
  ENVIRN(s());
  EXPECT_EQ(s().PBOLD, "\x1B");
  EXPECT_EQ(s().PCOM,
            " \x1B"
            "A");
  EXPECT_EQ(s().PRED, "");
}

TEST_F(EnvironTest, APrinterNumberPastTheListGivesEmptyControlStrings) {
  // Without an added printer 3 is the first number past the list; 99 lies far beyond it and -1
  // before it. The number itself is still kept in PRTTYPE.
  for (int prttype : {3, 99, -1}) {
    {
      Table env = Environ();
      env.SetInt("ENVPRT", prttype);
    }
    s().PBOLD = s().PDOLLAR = s().XPCOM = "stale";
    ENVIRN(s());
    EXPECT_EQ(s().PRTTYPE, prttype);
    EXPECT_EQ(s().PBOLD, "") << prttype;
    EXPECT_EQ(s().XPCOM, "") << prttype;
    // Even the money sign is empty here, while the plain printer, number 0, has "$".
    EXPECT_EQ(s().PDOLLAR, "") << prttype;
  }
}

TEST_F(EnvironTest, CompanyNameDateStyleAndPageLength) {
  {
    Table env = Environ();
    env.SetBool("ENVBRIT", false);
    env.SetStr("ENVCONAME", "  Acme Films  ");
    env.SetInt("ENVPAGE", 72);
    env.SetStr("ENVDOLLAR", "\x9C");  // the pound sign of code page 437
  }
  ENVIRN(s());
  EXPECT_FALSE(s().BRIT);
  EXPECT_EQ(s().date_style, DateStyle::kMonthDay);
  // The leading blanks belong to the name and stay; the trailing ones go.
  EXPECT_EQ(s().COMNAME, "  Acme Films");
  EXPECT_EQ(s().PAGELEN, 72);
  EXPECT_EQ(s().SDOLLAR, "\x9C");
}

TEST_F(EnvironTest, AnEmptySettingsTableReadsAsEmptyValues) {
  {
    Table env = Environ();
    // Zap removes the records but leaves the file, so ENVIRN carries on with empty values instead
    // of ending the program as it does when the table is missing.
    env.Zap();
  }
  ENVIRN(s());
  EXPECT_FALSE(s().BRIT);
  EXPECT_EQ(s().PRTTYPE, 0);
  EXPECT_EQ(s().PAGELEN, 0);
  EXPECT_EQ(s().COMNAME, "");
  EXPECT_EQ(s().NORMAL, "");
  // An empty NORMAL has fewer than three parts, which gives the bare 0.
  EXPECT_EQ(s().GETCOL, "0");
  EXPECT_EQ(s().PDOLLAR, "$");  // the printer list is still there
}

TEST(EnvironMissingTest, WithoutTheSettingsTableTheProgramEndsAtOnce) {
  SessionFixture fx;
  fx.s().screen.Say(10, 10, "still here");
  try {
    ENVIRN(fx.s());
    FAIL() << "ENVIRN returned";
  } catch (const EndOfProgram& end) {
    EXPECT_EQ(end.message, "Data files not found");
    EXPECT_EQ(end.exit_code, 1);
  }
  EXPECT_EQ(fx.Text(10, 10, 10), "still here");  // no TERMINATE: the screen stays
  // The directory began empty, so this also shows that ENVIRN creates no table before it gives up.
  EXPECT_TRUE(std::filesystem::is_empty(fx.dir()));
}

class ChgenvTest : public EnvironTest {
 protected:
  // Loading the settings first gives the session the delivered "$", the symbol that the tests
  // below start from.
  ChgenvTest() { ENVIRN(s()); }
  // The table is opened anew for each call, so the answer comes from the file and not from the
  // session.
  std::string Stored() { return Environ().Str("ENVDOLLAR"); }
};

TEST_F(ChgenvTest, ShowsTheSymbolAndItsCodeAndKeepsTheNewOneOnYes) {
  fx_.Keys("65{Enter}Y{Enter}");
  CHGENV(s());
  EXPECT_EQ(fx_.Text(3, 17, 46), "EXTENDED OPTIONS CHANGE SCREEN CURRENCY SYMBOL");
  EXPECT_EQ(fx_.Text(10, 10, 24), "Screen Currency Symbol A");
  EXPECT_EQ(fx_.Text(12, 11, 25), "Ascii Code for Symbol  65");
  EXPECT_EQ(fx_.Text(21, 2, 16), "OK .. ? (Y/N) Y ");
  EXPECT_EQ(Stored(), "A");
  EXPECT_EQ(s().SDOLLAR, "A");
  EXPECT_EQ(fx_.console().pending(), 0u);
}

TEST_F(ChgenvTest, NoStartsTheCodeAgainFromTheStoredSymbol) {
  // 35 is "#"; after No the field shows 36 again ("$" as stored) while the
  // symbol shown stays "#" until a new code is typed.
  fx_.Keys("35{Enter}N{Enter}");
  // After No the screen asks for the code again; the script runs out there and the exception
  // leaves the screen as it stood for the checks.
  EXPECT_THROW(CHGENV(s()), ScriptExhausted);
  EXPECT_EQ(fx_.Text(10, 33, 1), "#");
  EXPECT_EQ(fx_.Text(12, 33, 3), " 36");
  EXPECT_EQ(Stored(), "$");
}

TEST_F(ChgenvTest, CodesPast255AreRefusedAndEscKeepsTheSymbol) {
  fx_.Keys("256{Enter}");
  EXPECT_THROW(CHGENV(s()), ScriptExhausted);
  EXPECT_NE(fx_.Row(23).find("RANGE is"), std::string::npos) << fx_.Row(23);

  // A refused code does not block the way out: Esc still leaves, and nothing is stored.
  fx_.Keys("256{Enter}{Esc}");
  CHGENV(s());
  EXPECT_EQ(Stored(), "$");
  EXPECT_EQ(s().SDOLLAR, "$");
}

TEST_F(ChgenvTest, CodeZeroStoresTheCharacterZero) {
  fx_.Keys("0{Enter}Y{Enter}");
  CHGENV(s());
  // The string is built by count because a "\0" literal would compare as an empty string.
  EXPECT_EQ(Stored(), std::string(1, '\0'));
  EXPECT_EQ(s().SDOLLAR, std::string(1, '\0'));
}

TEST_F(ChgenvTest, AnEmptySettingsTableIsNotWritten) {
  {
    Table env = Environ();
    env.Zap();
  }
  fx_.Keys("66{Enter}Y{Enter}");
  CHGENV(s());
  EXPECT_EQ(s().SDOLLAR, "B");
  // With no record to hold it, the new symbol lives in the session alone, and CHGENV does not
  // append a record for it.
  EXPECT_EQ(Environ().RecCount(), 0u);
}

}  // namespace
}  // namespace kav
