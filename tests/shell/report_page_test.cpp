// The report page helpers: the page heading byte by byte, the printer test,
// the paged-or-continuous question and MACEXT.
#include "shell/report_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "shell/console_io.h"
#include "shell/session_fixture.h"

namespace kav {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

class ReportPageTest : public ::testing::Test {
 protected:
  ReportPageTest() {
    s().COMNAME = "ACME TRADER";  // 11 characters
    s().TITLE = "Test Productions";
    s().TASKDATE = "15/01/26";
  }
  Session& s() { return fx_.s(); }

  // Marker strings for each printer control, so the bytes show where each went.
  void MarkControls() {
    s().PBLK = "<K>";
    s().PGRN = "<G>";
    s().PCOM = "<C>";
    s().XPCOM = "<c>";
    s().PBOLD = "<B>";
    s().XPBOLD = "<b>";
  }
  // The bytes the printer received while `body` ran with output on the printer.
  template <typename F>
  std::string Printed(F body) {
    SetDevicePrinter(s(), true);
    body();
    SetDevicePrinter(s(), false);
    return ReadFile(s().printer.last_job());
  }

  SessionFixture fx_;
};

TEST(HeadingBlanksTest, CentreTextsOfEveryLengthFillFiftyFiveColumns) {
  struct Case {
    int length, lead, trail;
  };
  for (const Case& c :
       {Case{11, 21, 23}, Case{12, 20, 23}, Case{0, 26, 29}, Case{1, 26, 28}, Case{40, 6, 9}}) {
    EXPECT_EQ(HeadingLeadBlanks(c.length), c.lead) << c.length;
    EXPECT_EQ(HeadingTrailBlanks(c.length), c.trail) << c.length;
    EXPECT_EQ(c.lead + c.length + c.trail, 55) << c.length;
  }
  // Too long to centre: no blanks, never a negative count.
  EXPECT_EQ(HeadingLeadBlanks(60), 0);
  EXPECT_EQ(HeadingTrailBlanks(60), 0);
}

TEST_F(ReportPageTest, PrtitlePrintsThreeLinesWithEveryControlStringInPlace) {
  MarkControls();
  const std::string bytes = Printed([&] { PRTITLE(s(), "POSTING REPORT", 3); });
  const std::string row0 = "<K><C>Confidential - do not copy<c>" + Blanks(21) +
                           "<B>ACME TRADER<b>" + Blanks(23) + "<C>PAGE    3<c>";
  // "POSTING REPORT" has 14 characters: 19 blanks before, 22 after.
  const std::string row1 = "<K><C>Quillborne Enterprises Ltd<c>" + Blanks(19) +
                           "<B>POSTING REPORT<b>" + Blanks(22) + "<C> 15/01/26<c>";
  // "Test Productions" has 16 characters: 18 blanks before, 21 after.
  const std::string row2 = "<K><C>KAV date 15/01/26" + Blanks(9) + "<c>" + Blanks(18) +
                           "<G>Test Productions<K>" + Blanks(21) + "<C> 10:30:00<c>";
  EXPECT_EQ(bytes, row0 + "\r\n" + row1 + "\r\n" + row2);
}

TEST_F(ReportPageTest, WithoutControlStringsEachHeadingLineIsNinetyColumns) {
  s().TASKDATE = "05/03/87";
  s().TITLE = "";
  const std::string bytes = Printed([&] { PRTITLE(s(), "X", 12); });
  const size_t first = bytes.find("\r\n");
  const size_t second = bytes.find("\r\n", first + 2);
  const std::string row0 = bytes.substr(0, first);
  const std::string row2 = bytes.substr(second + 2);
  EXPECT_EQ(row0.size(), 26u + 55u + 9u);
  EXPECT_EQ(row0.substr(row0.size() - 9), "PAGE   12");
  // The left part of line 2 is 26 characters; an empty title gets 26 + 29 blanks.
  EXPECT_EQ(row2, "KAV date 05/03/87" + Blanks(9) + Blanks(55) + " 10:30:00");
}

TEST_F(ReportPageTest, ASecondHeadingFurtherDownThePageStartsANewPage) {
  const std::string bytes = Printed([&] {
    PRTITLE(s(), "R", 1);
    Say(s(), 20, 0, "body");
    PRTITLE(s(), "R", 2);
  });
  EXPECT_NE(bytes.front(), '\f');  // the first heading is at the top already
  const size_t feed = bytes.find('\f');
  ASSERT_NE(feed, std::string::npos);
  EXPECT_EQ(bytes.find('\f', feed + 1), std::string::npos);
  EXPECT_EQ(bytes.substr(feed + 1, 26), kReportNotice);
  EXPECT_NE(bytes.find("PAGE    2"), std::string::npos);
}

TEST_F(ReportPageTest, NoprinterIsSilentWhenTheSpoolCanBeWritten) {
  s().screen.Say(23, 0, "earlier message");
  EXPECT_FALSE(NOPRINTER(s()));
  EXPECT_EQ(fx_.Text(23, 0, 15), "earlier message");
}

TEST_F(ReportPageTest, NoprinterReportsASpoolThatCannotBeWritten) {
  fx_.WriteFile("PRINTOUT", "a file where the spool folder should be");
  EXPECT_TRUE(NOPRINTER(s()));
  EXPECT_EQ(fx_.Text(23, 0, 35), "Printer not online or not connected");
}

TEST_F(ReportPageTest, GetpcAcceptsOnlyPOrCAndEscMeansContinuous) {
  struct Case {
    const char* keys;
    bool paged;
    const char* shown;
  };
  for (const Case& c : {Case{"P{Enter}", true, "P"}, Case{"p{Enter}", true, "P"},
                        Case{"C{Enter}", false, "C"}, Case{"{Esc}", false, "C"},
                        // A blank and another letter are refused; the cursor stays.
                        Case{"{Enter}X{Enter}{Bs}P{Enter}", true, "P"}}) {
    fx_.Keys(c.keys);
    EXPECT_EQ(GETPC(s()), c.paged) << c.keys;
    EXPECT_EQ(fx_.Text(21, 2, 27), std::string("Paged or Continuous? (P/C)") + c.shown) << c.keys;
    EXPECT_EQ(fx_.console().pending(), 0u) << c.keys;
  }
}

TEST(MacextTest, OneDigitBelowTenTwoAbove) {
  EXPECT_EQ(MACEXT(7), "7");
  EXPECT_EQ(MACEXT(12), "12");
  EXPECT_EQ(MACEXT(1), "1");
  EXPECT_EQ(MACEXT(99), "99");
}

// The printouts screen names each job by the title its first heading printed:
// read back from the readable copy, whatever the title, the printer's control
// strings and the left margin.
TEST_F(ReportPageTest, TheTitleOfAPrintedHeadingReadsBackFromItsReadableCopy) {
  const std::string titles[] = {"TRIAL BALANCE", "PROFIT AND LOSS  AND BALANCE SHEET", "",
                                std::string(60, 'W'), "X"};
  MarkControls();
  for (const std::string& title : titles) {
    for (int margin : {0, 5}) {
      s().printer.set_margin(margin);
      Printed([&] { PRTITLE(s(), title, 1); });
      const std::string copy =
          ReadFile(std::filesystem::path(s().printer.last_job()).replace_extension(".TXT"));
      const size_t row1 = copy.find("\r\n") + 2;
      const std::string line = copy.substr(row1, copy.find("\r\n", row1) - row1);
      EXPECT_EQ(PrintedReportTitle(line), title) << line;
    }
  }
  // A row 1 that is no page heading is taken as it stands.
  EXPECT_EQ(PrintedReportTitle("   UNUSED CHEQUES   "), "UNUSED CHEQUES");
  EXPECT_EQ(PrintedReportTitle("    "), "");
}

}  // namespace
}  // namespace kav
