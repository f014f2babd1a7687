// The framed help view (GETHELP) and the F1 help screen (HELP).
#include "shell/help.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/values/text.h"
#include "shell/session_fixture.h"

namespace kav {
namespace {

// Shows help texts through GETHELP and HELP and checks the frame, the wrapping, the bytes left out
// and the search for the files. GETHELP draws on the session's screen and returns at once with a
// status, while HELP picks the file by SCNID, waits for a key and puts the old screen back. Show
// writes a text, runs GETHELP on it and hands back the status; Inside then reads a row within the
// frame.
class HelpTest : public ::testing::Test {
 protected:
  Session& s() { return fx_.s(); }
  // Shows `bytes` through GETHELP; returns the status code.
  int Show(std::string_view bytes) {
    fx_.WriteFile("HELP/T.HLP", bytes);
    // The name is passed with a backslash and a closing zero byte. The answer arrives in the first
    // byte of status as a number, not a digit: 0 for a text shown, 1 for a missing file.
    std::string name = std::string("HELP\\T.HLP") + '\0';
    std::string status = "  ";
    GETHELP(s(), name, status);
    return status[0];
  }
  // The interior of a row (columns 1 to 78), trailing blanks removed.
  std::string Inside(int row) { return std::string(TrimRight(fx_.Text(row, 1, 78))); }

  SessionFixture fx_;
};

TEST_F(HelpTest, TheTextIsFramedWithThePromptOnTheBottomBorder) {
  s().screen.MoveCursor(7, 7);
  EXPECT_EQ(Show("First line\r\nSecond line\r\n"), 0);
  // The line character does not fit in one char, so it is appended 78 times instead of using the
  // string's count constructor.
  EXPECT_EQ(
      fx_.Row(0), "┌" + std::string() + [] {
        std::string s;
        for (int i = 0; i < 78; ++i) s += "─";
        return s;
      }() + "┐");
  EXPECT_EQ(fx_.Text(1, 0, 12), "│First line ");
  EXPECT_EQ(fx_.Text(1, 79, 1), "│");
  EXPECT_EQ(Inside(2), "Second line");
  EXPECT_EQ(fx_.Text(24, 0, 1), "└");
  EXPECT_EQ(fx_.Text(24, 50, 27), " Press any key to continue ");
  // The prompt fills columns 50 to 76, and the border resumes at 77.
  EXPECT_EQ(fx_.Text(24, 77, 3), "──┘");
  EXPECT_EQ(s().screen.At(0, 0).attr, 4);
  EXPECT_EQ(s().screen.At(1, 1).attr, 7);
  EXPECT_EQ(s().screen.At(5, 40).attr, 7);
  EXPECT_EQ(s().screen.At(24, 50).attr, 14);
  EXPECT_EQ(s().screen.cursor_row(), 7);  // the cursor is not moved
  EXPECT_EQ(s().screen.cursor_col(), 7);
}

TEST_F(HelpTest, ALineOf78CharactersAndACarriageReturnLeavesAnEmptyRow) {
  // The 78th letter already moves the output to row 2; the carriage return then ends that row
  // while it is empty, so "next" lands on row 3.
  Show(std::string(78, 'a') + "\r\nnext\r\n");
  EXPECT_EQ(Inside(1), std::string(78, 'a'));
  EXPECT_EQ(Inside(2), "");
  EXPECT_EQ(Inside(3), "next");
}

TEST_F(HelpTest, LongLinesWrapAndOnly23RowsAreShown) {
  Show(std::string(80, 'b'));
  EXPECT_EQ(Inside(1), std::string(78, 'b'));
  EXPECT_EQ(Inside(2), "bb");
  std::string rows;
  for (int i = 1; i <= 30; ++i) rows += "row " + std::to_string(i) + "\r\n";
  Show(rows);
  // Rows 1 to 23 lie between the borders at 0 and 24; the remaining seven lines are dropped and do
  // not overwrite the prompt.
  EXPECT_EQ(Inside(23), "row 23");
  EXPECT_EQ(fx_.Text(24, 50, 27), " Press any key to continue ");
}

TEST_F(HelpTest, OnlyTheFirst2000BytesAreRead) {
  // Line feeds are read but take no place: bytes 1991 to 2000 are the letters
  // a to j, and the "Z" after them is beyond the buffer.
  Show(std::string(1990, '\n') + "abcdefghij" + "Z");
  EXPECT_EQ(Inside(1), "abcdefghij");
}

TEST_F(HelpTest, ControlBytesAndTheUpperHalfAreSkippedWithoutTakingPlace) {
  // The literals are split so that the letters c to f are not taken as hex digits of the escapes.
  // Code 7F does have a character, the little house. The line feed takes no place and starts no
  // row, so "line" follows f directly.
  Show(
      "a\tb\x1A"
      "c\x82"
      "d\xC9"
      "e\x7F"
      "f\nline\r\x80");
  EXPECT_EQ(fx_.Text(1, 1, 7), "abcde⌂f");
  EXPECT_EQ(Inside(1), "abcde⌂fline");
}

TEST_F(HelpTest, AMissingFileChangesNothingAndSaysSo) {
  s().screen.Say(3, 3, "as it was");
  const std::string before = s().screen.Dump();
  std::string name = std::string("HELP\\NOPE.HLP") + '\0';
  std::string status = "  ";
  GETHELP(s(), name, status);
  EXPECT_EQ(status[0], 1);
  EXPECT_EQ(s().screen.Dump(), before);
}

TEST_F(HelpTest, HelpWaitsForAKeyAndRestoresTheScreenAndCursor) {
  fx_.WriteFile("HELP/LA.HLP", "Session date help\r\n");
  s().SCNID = "LA";
  s().screen.Say(10, 5, "the screen before");
  s().screen.MoveCursor(12, 34);
  fx_.Keys("x");
  HELP(s(), "READ", 0, "VDATE");
  // The console still holds the help as it was presented during the wait, while the session's own
  // screen has already been restored.
  EXPECT_EQ(fx_.console().presented().Text(1, 1, 17), "Session date help");
  EXPECT_EQ(fx_.console().pending(), 0u);  // the key was consumed
  EXPECT_EQ(fx_.Text(10, 5, 17), "the screen before");
  EXPECT_EQ(fx_.Text(24, 79, 1), " ");
  EXPECT_EQ(s().screen.cursor_row(), 12);
  EXPECT_EQ(s().screen.cursor_col(), 34);
}

TEST_F(HelpTest, NoHelpFileOrTheHelpScreenItselfShowsNothingAndDoesNotWait) {
  s().SCNID = "ZZ9";
  s().screen.Say(24, 0, std::string(80, '*'));
  const std::string before = s().screen.Dump();
  HELP(s(), "XINKEY", 0, "KEY");  // no key in the script: it must not wait
  EXPECT_EQ(s().screen.Dump(), before);
  fx_.WriteFile("HELP/ZZ9.HLP", "text");
  // The text exists now, so it is the caller's name HELP that stops a second help view from
  // opening over the first.
  HELP(s(), "HELP", 0, "KEY");
  EXPECT_EQ(s().screen.Dump(), before);
}

TEST_F(HelpTest, TextsAreLookedForInEachFolderInTurnWhateverTheirCase) {
  const auto first = fx_.dir() / "first";
  const auto second = fx_.dir() / "second";
  fx_.WriteFile("second/help/top.hlp", "from the second folder");
  s().text_dirs = {first, second};
  auto found = FindText(s(), "HELP\\TOP.HLP");
  ASSERT_TRUE(found.has_value());
  // Going up twice strips the file name and the help folder, leaving the searched folder.
  EXPECT_EQ(found->parent_path().parent_path(), second);
  // The second folder keeps its copy, so the order of text_dirs decides which one is found.
  fx_.WriteFile("first/HELP/TOP.HLP", "from the first folder");
  found = FindText(s(), "HELP\\TOP.HLP");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->parent_path().parent_path(), first);
  EXPECT_FALSE(FindText(s(), "HELP\\NONE.HLP").has_value());
}

TEST_F(HelpTest, TheDeliveredTextsAreFoundInTheInstalledDataFolder) {
  s().text_dirs = {fx_.dir(), KAV_DATA_DIR};
  const auto help = FindText(s(), "HELP\\TOP.HLP");
  ASSERT_TRUE(help.has_value());
  EXPECT_EQ(help->parent_path().parent_path(), std::filesystem::path(KAV_DATA_DIR));
  EXPECT_TRUE(FindText(s(), "KAV.INT").has_value());
}

}  // namespace
}  // namespace kav
