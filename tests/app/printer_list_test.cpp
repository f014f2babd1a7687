// The printer list: the paged printer menu, the choice of a printer, the
// code fields of a control string, the maintenance screen and the test print
// in the spool.
#include "app/printer_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ledger/layouts.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/headless_console.h"
#include "shell/environ.h"
#include "support/ledger_fixture.h"

namespace kav {
namespace {

const std::string p = "  ═»» ";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrinterListTest : public ::testing::Test {
 protected:
  Session& s() { return fx_.s(); }
  Table Printers() { return Table::Open(s().dir, kPrintersTable); }
  Table Environ() { return Table::Open(s().dir, s().ENVIRON); }

  // The list becomes printers "Printer 1" ... "Printer n"; printer i bolds
  // with the codes 27, 69 and i.
  void MakeList(int n) {
    Table t = Printers();
    t.Zap();
    for (int i = 1; i <= n; ++i) {
      t.AppendBlank();
      t.SetStr("PRI_NAME", "Printer " + std::to_string(i));
      t.SetStr("PRI_PBOLD", std::string{'\x1B', 'E', static_cast<char>(i)});
    }
  }
  // Runs SPRINT until the keys run out; false when it returned.
  bool Menu(std::string_view keys) {
    fx_.Keys(keys);
    return !fx_.RunScreen([&] { SPRINT(s()); });
  }
  // Row `row` of the printer menu from column 20.
  std::string Line(int row) { return fx_.At(row, 20, 50); }

  LedgerFixture fx_;
};

TEST_F(PrinterListTest, ElevenPrintersFitOnOnePageWithoutNext) {
  MakeList(11);
  ASSERT_TRUE(Menu(""));
  EXPECT_EQ(fx_.At(3, 34, 12), "PRINTER MENU");
  EXPECT_EQ(Line(7), "A" + p + "Printer 1");
  EXPECT_EQ(Line(17), "K" + p + "Printer 11");
  EXPECT_EQ(Line(18), "");
  EXPECT_EQ(fx_.At(20, 28, 20), "Enter your selection");
  EXPECT_EQ(fx_.At(21, 20, 40), "QUIT to return to EXTENDED OPTIONS MENU");
  EXPECT_EQ(fx_.At(24, 0, 80), " Current Printer - Printer 1");
  ASSERT_TRUE(Menu("L"));  // no "(NEXT)": L is not accepted
  EXPECT_EQ(Line(7), "A" + p + "Printer 1");
}

TEST_F(PrinterListTest, TwelvePrintersPageByTenFromThePagesFirst) {
  MakeList(12);
  ASSERT_TRUE(Menu(""));
  EXPECT_EQ(Line(17), "K" + p + "Printer 11");
  EXPECT_EQ(Line(18), "L" + p + "(NEXT)");

  ASSERT_TRUE(Menu("L"));  // the second page starts with the 11th printer
  EXPECT_EQ(Line(7), "A" + p + "(PREV)");
  EXPECT_EQ(Line(8), "B" + p + "Printer 11");
  EXPECT_EQ(Line(9), "C" + p + "Printer 12");
  EXPECT_EQ(Line(10), "");
  EXPECT_EQ(Line(18), "");

  ASSERT_TRUE(Menu("LA"));  // "(PREV)" goes back to the first page
  EXPECT_EQ(Line(7), "A" + p + "Printer 1");
  EXPECT_EQ(Line(18), "L" + p + "(NEXT)");
}

TEST_F(PrinterListTest, ChoosingAPrinterLoadsItsStringsAndStoresIt) {
  MakeList(12);
  ASSERT_TRUE(Menu("LC"));  // the 12th printer, from the second page
  EXPECT_EQ(s().PRTTYPE, 11);
  EXPECT_EQ(s().PBOLD, std::string("\x1B" "E\x0C"));
  EXPECT_EQ(Environ().Int("ENVPRT"), 11);
  // Back on the first page, with the choice on the status line.
  EXPECT_EQ(Line(7), "A" + p + "Printer 1");
  EXPECT_EQ(fx_.At(24, 0, 80), " Current Printer - Printer 12");

  EXPECT_FALSE(Menu("BQ"));
  EXPECT_EQ(s().PRTTYPE, 1);
  EXPECT_EQ(s().PBOLD, std::string("\x1B" "E\x02"));
  EXPECT_EQ(Environ().Int("ENVPRT"), 1);
  EXPECT_EQ(fx_.At(24, 0, 80), "");
}

TEST(RebuildControlStringTest, TheFirstBlankFieldEndsTheString) {
  struct Case {
    std::vector<std::string> typed;
    std::string stored;
    std::vector<std::string> shown;  // the first three fields afterwards
  };
  const Case cases[] = {
      {{" 27", "   ", " 69"}, "\x1B", {" 27", "   ", "   "}},
      {{"27 ", "69 ", "   "}, "\x1B" "E", {" 27", " 69", "   "}},
      {{"300", "   ", "   "}, "\xFF", {"255", "   ", "   "}},
      {{" -5", "abc", "   "}, std::string(2, '\0'), {"  0", "  0", "   "}},
      {{"   ", " 27", " 69"}, "", {"   ", "   ", "   "}},
      {{" 32", "   ", "   "}, " ", {" 32", "   ", "   "}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> fields = c.typed;
    fields.resize(kControlCodes, "   ");
    EXPECT_EQ(RebuildControlString(fields), c.stored) << c.typed[0] << "," << c.typed[1];
    for (size_t i = 0; i < c.shown.size(); ++i) EXPECT_EQ(fields[i], c.shown[i]) << i;
  }
}

TEST_F(PrinterListTest, TheCodeFieldsShowAndStoreTheString) {
  Table t = Printers();
  t.Goto(2);  // Epson: bold is ESC E
  DPLINE(s(), t, 14, "PRI_PBOLD");
  EXPECT_EQ(fx_.At(14, 17, 60), " 27  69");

  // 27, blank, 69: only the Esc is stored; the fields after the blank go.
  bool escaped = false;
  fx_.Keys("{Enter}{CtrlY}{Enter}69{CtrlW}");
  EPLINE(s(), t, 14, "PRI_PBOLD", escaped);
  EXPECT_FALSE(escaped);
  EXPECT_EQ(t.Str("PRI_PBOLD"), std::string("\x1B") + std::string(14, ' '));
  EXPECT_EQ(fx_.At(14, 17, 60), " 27");

  // 300 is stored as 255.
  fx_.Keys("300{CtrlW}");
  EPLINE(s(), t, 14, "PRI_PBOLD", escaped);
  EXPECT_EQ(static_cast<uint8_t>(t.Str("PRI_PBOLD")[0]), 255);
  EXPECT_EQ(fx_.At(14, 17, 60), "255");
}

TEST_F(PrinterListTest, ACode32AtTheEndIsLostWhenTheStringIsLoaded) {
  Table t = Printers();
  t.Goto(1);  // the chosen printer
  bool escaped = false;
  fx_.Keys("69{Enter}32{CtrlW}");
  EPLINE(s(), t, 14, "PRI_PBOLD", escaped);
  t.Flush();
  LoadPrinterStrings(s());
  EXPECT_EQ(s().PBOLD, "E");
}

TEST_F(PrinterListTest, EscLeavesTheStringAsItWasAndEndsTheEditing) {
  Table t = Printers();
  t.Goto(2);
  bool escaped = false;
  fx_.Keys("{Enter}99{Enter}{Esc}");
  EPLINE(s(), t, 14, "PRI_PBOLD", escaped);
  EXPECT_TRUE(escaped);
  EXPECT_EQ(t.Str("PRI_PBOLD").substr(0, 2), "\x1B" "E");
  EXPECT_EQ(fx_.At(14, 17, 60), " 27  69");  // what is stored, not what was typed
}

TEST_F(PrinterListTest, APrinterNumberOutsideTheListIsReadAgain) {
  Table t = Printers();
  EXPECT_FALSE(VPRTNUM(s(), t, 0));
  EXPECT_EQ(fx_.Message(), "Invalid printer number");
  EXPECT_FALSE(VPRTNUM(s(), t, 4));  // three printers delivered
  EXPECT_TRUE(VPRTNUM(s(), t, 3));
  EXPECT_EQ(t.RecNo(), 3u);
  EXPECT_EQ(fx_.At(7, 33, 40), "HP LaserJet PCL");

  fx_.Keys("E9{Enter}2{Enter}");
  EXPECT_FALSE(fx_.RunScreen([&] { MPRINT(s()); }));
  EXPECT_EQ(fx_.At(3, 29, 21), "PRINTER MODIFICATIONS");
  EXPECT_EQ(fx_.At(7, 4, 28), "Printer no.:  2 Description:");
  EXPECT_EQ(fx_.At(15, 2, 14), "Un Compressed:");
  EXPECT_EQ(fx_.At(18, 3, 13), "Money symbol:");
  EXPECT_EQ(fx_.At(7, 33, 40), "Epson ESC/P dot matrix");
  EXPECT_EQ(fx_.At(14, 17, 60), " 27  69");
  EXPECT_EQ(fx_.At(8, 17, 60), " 27 114  48");
}

// A number refused after another printer was shown blanks that printer's
// name: the description beside the number is always the number's own.
TEST_F(PrinterListTest, ARefusedPrinterNumberLeavesNoOtherPrintersName) {
  fx_.Keys("E2{Enter}E9{Enter}");
  EXPECT_FALSE(fx_.RunScreen([&] { MPRINT(s()); }));
  EXPECT_EQ(fx_.Message(), "Invalid printer number");
  EXPECT_EQ(fx_.At(7, 33, 40), "");
  fx_.Keys("E2{Enter}E9{Enter}3{Enter}");
  EXPECT_FALSE(fx_.RunScreen([&] { MPRINT(s()); }));
  EXPECT_EQ(fx_.At(7, 33, 40), "HP LaserJet PCL");
}

TEST_F(PrinterListTest, AddingAPrinterKeepsTheRecordEvenWhenAbandoned) {
  fx_.Keys("AMy printer{Enter}27{Enter}{Esc}Q");  // name, then Esc in the black codes
  MPRINT(s());
  Table t = Printers();
  ASSERT_EQ(t.RecCount(), 4u);
  t.Goto(4);
  EXPECT_EQ(t.Str("PRI_NAME").substr(0, 11), "My printer ");
  EXPECT_EQ(t.Str("PRI_PBLK").find_first_not_of(' '), std::string::npos);

  fx_.Keys("A{Esc}Q");  // Esc at the name: the blank record stays
  MPRINT(s());
  EXPECT_EQ(Printers().RecCount(), 5u);

  // Change: the codes of every row in order, up to the first Esc.
  fx_.Keys("C4{Enter}{Enter}27{CtrlW}{CtrlW}{Esc}Q");
  MPRINT(s());
  t = Printers();
  t.Goto(4);
  EXPECT_EQ(t.Str("PRI_PBLK").substr(0, 1), "\x1B");
  EXPECT_EQ(t.Str("PRI_PRED").find_first_not_of(' '), std::string::npos);
}

TEST_F(PrinterListTest, TheTestPrintUsesTheRecordsStringsThroughTheSpool) {
  const std::string chosen_bold = s().PBOLD;
  fx_.Keys("T2{Enter}Q");
  MPRINT(s());
  const std::string sent = ReadFile(s().printer.last_job());
  const std::string esc = "\x1B";
  EXPECT_EQ(sent, "\r\n" + esc + "r0 BLACK " + esc + "r5 RED " + esc + "r6 GREEN " + esc +
                      "r2 BLUE " + esc + "r0 BLACK \r\n NORMAL " + esc + "E BOLD " + esc +
                      "F NORMAL \x0F COMPRESSED \x12 NORMAL " + esc + "W1 EXPANDED " + esc +
                      "W0 NORMAL \r\nMONEY SYMBOL $\r\n ");
  std::filesystem::path readable = s().printer.last_job();
  readable.replace_extension(".TXT");
  EXPECT_EQ(ReadFile(readable),
            "\r\n BLACK  RED  GREEN  BLUE  BLACK \r\n NORMAL  BOLD  NORMAL  COMPRESSED  NORMAL  "
            "EXPANDED  NORMAL \r\nMONEY SYMBOL $\r\n ");
  EXPECT_EQ(s().PBOLD, chosen_bold);
}

TEST_F(PrinterListTest, TheTestPrintSaysSoWhenThePrinterIsNotReady) {
  fx_.WriteFile("PRINTOUT", "a file where the spool folder should be");
  fx_.Keys("T2{Enter}");
  EXPECT_FALSE(fx_.RunScreen([&] { MPRINT(s()); }));
  EXPECT_EQ(fx_.Message(), "Printer not online or not connected");
}

}  // namespace
}  // namespace kav
