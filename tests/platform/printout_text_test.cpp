// A job's readable copy as lines and pages: where lines end, where form feeds
// start pages, widths in characters, and files that cannot be read.
#include "platform/printing/printout_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "table_fixture.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

class PrintoutTextTest : public testing::TempDirTest {
 protected:
  fs::path Write(const std::string& bytes) const {
    WriteFile("KAV00001.TXT", bytes);
    return root() / "KAV00001.TXT";
  }
};

TEST_F(PrintoutTextTest, LinesAndPagesFollowLineFeedsAndFormFeeds) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<int> pages;  // the page of each line
    int page_count;
  };
  const Case cases[] = {
      {"empty file", "", {}, {}, 0},
      {"one line, no end", "abc", {"abc"}, {0}, 1},
      {"carriage returns dropped", "a\r\nb\r\n", {"a", "b"}, {0, 0}, 1},
      {"blank rows kept", "\r\n\r\nx", {"", "", "x"}, {0, 0, 0}, 1},
      {"form feed after a line end", "a\r\n\fb", {"a", "b"}, {0, 1}, 2},
      {"form feed ends its line", "a\fb", {"a", "b"}, {0, 1}, 2},
      {"form feed at the end starts no page", "a\r\nb\f", {"a", "b"}, {0, 0}, 1},
      {"blank page between", "a\f\fb", {"a", "b"}, {0, 2}, 3},
      {"page of blank rows", "a\f\r\n\r\n\fb", {"a", "", "", "b"}, {0, 1, 1, 2}, 3},
  };
  for (const Case& c : cases) {
    PrintoutText text(Write(c.bytes));
    ASSERT_EQ(text.lines(), c.lines.size()) << c.name;
    EXPECT_EQ(text.pages(), c.page_count) << c.name;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(text.Line(i), c.lines[i]) << c.name << " line " << i;
      EXPECT_EQ(text.PageOf(i), c.pages[i]) << c.name << " line " << i;
    }
    EXPECT_EQ(text.Line(c.lines.size()), "") << c.name;
  }
}

TEST_F(PrintoutTextTest, LinesComeBackInCodePage437AndWidthsCountCharacters) {
  // A box-drawing rule of 132 characters, three bytes each in UTF-8.
  std::string rule;
  for (int i = 0; i < 132; ++i) rule += "\xE2\x94\x80";
  PrintoutText text(Write("TOTAL \xC2\xA3 5\r\n" + rule + "\r\nshort"));
  EXPECT_EQ(text.width(), 132u);
  EXPECT_EQ(text.Line(0), "TOTAL \x9C 5");
  EXPECT_EQ(text.Line(1), std::string(132, '\xC4'));
}

TEST_F(PrintoutTextTest, AFileThatCannotBeReadHasNothingToShow) {
  PrintoutText missing(root() / "KAV09999.TXT");
  EXPECT_EQ(missing.lines(), 0u);
  EXPECT_EQ(missing.pages(), 0);
  EXPECT_EQ(missing.Line(0), "");
  EXPECT_EQ(missing.PageOf(5), 0);
  PrintoutText folder(root());
  EXPECT_EQ(folder.lines(), 0u);
}

// Lines are read from the file when asked for, in any order, many times.
TEST_F(PrintoutTextTest, ALongPrintoutIsReadLineByLineInAnyOrder) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) {
    bytes += "line " + std::to_string(i) + "\r\n";
    if (i % 60 == 59) bytes += "\f";
  }
  PrintoutText text(Write(bytes));
  ASSERT_EQ(text.lines(), 5000u);
  EXPECT_EQ(text.pages(), 84);
  for (size_t i : {4999u, 0u, 60u, 59u, 2500u, 4999u}) {
    EXPECT_EQ(text.Line(i), "line " + std::to_string(i));
    EXPECT_EQ(text.PageOf(i), static_cast<int>(i / 60));
  }
}

}  // namespace
}  // namespace kav
