// The screen toolkit through the headless console: every procedure's rows,
// columns, texts, colours and keys.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/keys.h"
#include "platform/values/text.h"
#include "shell/frame.h"
#include "shell/native_console.h"
#include "shell/prompts.h"
#include "shell/session_fixture.h"
#include "shell/terminate.h"

namespace kav {
namespace {

// Repeats a whole string rather than one byte: the box characters are several bytes each in UTF-8,
// so std::string(n, c) cannot build a line of them. Zero or a negative n gives an empty string.
std::string Rep(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The test framework builds a new object for each test, so a test starts with its own session,
// screen, key script and data folder and inherits nothing from the one before. The constructor
// gives the colours different values, so that an attribute read back from a cell tells which of
// them was in force when the cell was written.
class ToolkitTest : public ::testing::Test {
 protected:
  ToolkitTest() {
    // Each pair is foreground/background, and a cell's attribute holds background * 16 +
    // foreground. HILITE "15/1" is therefore 1 * 16 + 15 = 0x1F, NORMAL 0x07, INFO 0x0E, TITCOL
    // 0x0B and ERRCOL 0x0C, the values compared below.
    s().NORMAL = "7/0,0/7,0";
    s().HILITE = "15/1,0/7,0";
    s().INFO = "14/0,0/7,0";
    s().TITCOL = "11/0,0/7,0";
    s().ERRCOL = "12/0,0/7,0";
    // The assignments above only fill in the session's colour strings; the screen's current colour
    // has to be set separately, or the checks for a return to NORMAL would start from another
    // colour.
    s().screen.SetColour(s().NORMAL);
  }
  Session& s() { return fx_.s(); }
  uint8_t Attr(int row, int col) { return s().screen.At(row, col).attr; }
  // The colour in force for the next text, as opposed to the colour of a cell already written.
  // Tests compare it after a call to see which colour the procedure left behind.
  uint8_t Standard() { return s().screen.colour().standard; }

  // A member is built before the constructor's body runs, so s() is already usable there.
  SessionFixture fx_;
};

TEST_F(ToolkitTest, ClrscnDrawsTheFrameAndLeavesTheMessageAndStatusLines) {
  s().screen.Say(23, 0, "message stays");
  s().screen.Say(24, 0, "status stays");
  s().screen.Say(10, 10, "work area goes");
  CLRSCN(s());
  // The widths add up to the 80 columns: 1 + 28 + 2 + 25 + 1 + 15 + 1 + 6 + 1. That puts "tm" at
  // columns 29 and 30, and the dividers at 56 and 72 in line with those of rows 1 and 2.
  EXPECT_EQ(fx_.Row(0), "╔" + Rep("═", 28) + "tm" + Rep("═", 25) + "╦" + Rep("═", 15) + "╦" +
                            Rep("═", 6) + "╗");
  EXPECT_EQ(fx_.Row(1), "║ " + Padded("KAV GENERAL LEDGER", 29) + std::string(25, ' ') +
                            "║ Version 1.0.0 ║      ║");
  EXPECT_EQ(fx_.Row(2), "╚" + Rep("═", 55) + "╩" + Rep("═", 15) + "╩" + Rep("═", 6) + "╝");
  for (int r = 3; r <= 18; ++r) EXPECT_EQ(fx_.Row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(fx_.Row(19), "╔" + Rep("═", 78) + "╗");
  EXPECT_EQ(fx_.Row(20), "║" + std::string(78, ' ') + "║");
  EXPECT_EQ(fx_.Row(21), "║" + std::string(78, ' ') + "║");
  EXPECT_EQ(fx_.Row(22), "╚" + Rep("═", 78) + "╝");
  EXPECT_EQ(fx_.Text(23, 0, 13), "message stays");
  EXPECT_EQ(fx_.Text(24, 0, 12), "status stays");
  EXPECT_EQ(Attr(0, 0), 0x1F);  // the frame in HILITE
  // The blanks of the cleared work area carry HILITE as well, not just the frame.
  EXPECT_EQ(Attr(10, 10), 0x1F);
  EXPECT_EQ(Standard(), 0x07);  // back to NORMAL
  EXPECT_EQ(s().screen.cursor_shape(), CursorShape::kLine);
}

TEST_F(ToolkitTest, ALongProductTitleIsCutBeforeTheTrademark) {
  s().TASKTITLE = std::string(40, 'T');
  CLRSCN(s());
  // The title has columns 2 to 30. Of the 40 letters 29 are kept, and the thirtieth cell read,
  // column 31, must be blank.
  EXPECT_EQ(fx_.Text(1, 2, 30), std::string(29, 'T') + " ");
  EXPECT_EQ(fx_.Text(0, 29, 2), "tm");
}

TEST_F(ToolkitTest, MenutCentresTheTitleUnderlinesItAndQuotesTheCompany) {
  s().TITLE = "ACME LTD";
  s().SCNID = "TOP";
  // Called without CLRSCN before it: the check of row 1 below shows that MENUT brings the frame
  // and the screen's id with it.
  MENUT(s(), "SYSTEM MAIN MENU");
  // 16 characters: column (80 - 16) / 2 = 32, 18 lines from column 31.
  EXPECT_EQ(fx_.Text(3, 30, 20), "  SYSTEM MAIN MENU  ");
  EXPECT_EQ(fx_.Text(4, 30, 20), " " + Rep("─", 18) + " ");
  // "ACME LTD" is 8 long: the quote goes at column (78 - 8) / 2 = 35.
  EXPECT_EQ(fx_.Text(5, 34, 12), " \"ACME LTD\" ");
  EXPECT_EQ(Attr(5, 35), 0x0B);  // TITCOL
  EXPECT_EQ(Attr(3, 32), 0x07);  // NORMAL
  EXPECT_EQ(fx_.Text(1, 72, 8), "║ TOP  ║");
  EXPECT_EQ(Standard(), 0x07);
}

TEST_F(ToolkitTest, ATitleLongerThan73IsUnderlinedWith75LinesOnly) {
  const std::string title(74, 'X');
  MENUT(s(), title);
  // Column (80 - 74) / 2 = 3, the underline from column 2 for 75 cells.
  EXPECT_EQ(fx_.Text(3, 3, 74), title);
  // The underline is the title's length plus 2, up to 75. A title of 73 just reaches that; 74
  // would need 76. Two blanks, 75 lines and three blanks make the 80 cells.
  EXPECT_EQ(fx_.Text(4, 0, 80), "  " + Rep("─", 75) + "   ");
  MENUT(s(), std::string(90, 'Y'));  // wider than the screen: cut, no crash
  EXPECT_EQ(fx_.Text(3, 0, 80), std::string(80, 'Y'));
}

// The message line is blanked over columns 0 to 78 only: a message of 80
// characters or more must not leave its 80th behind for the next screens.
TEST_F(ToolkitTest, AMessageNeverReachesTheLastColumnOfItsLine) {
  // 81 characters: the B would fall on column 79 and the C beyond the row, and neither may show.
  ERRLST(s(), std::string(79, 'A') + "BC");
  EXPECT_EQ(fx_.Row(23), std::string(79, 'A') + " ");
  // CLRSCN leaves row 23 alone, so clearing the long message is up to the next ERRLST. Comparing
  // all 80 cells would reveal a letter left in the last column.
  CLRSCN(s());
  ERRLST(s(), "Next message");
  EXPECT_EQ(fx_.Row(23), Padded("Next message", 80));
}

TEST_F(ToolkitTest, UpscnidShowsShortIdsAfterABlankAndLongOnesByTheirEnd) {
  // The field is six cells, columns 73 to 78. Up to five characters follow a leading blank, six
  // fill the field, and with seven the first is dropped.
  const std::pair<const char*, const char*> cases[] = {
      {"", "      "},      {"L", " L    "},      {"TOP", " TOP  "},     {"LGBC", " LGBC "},
      {"ABCDE", " ABCDE"}, {"ABCDEF", "ABCDEF"}, {"ABCDEFG", "BCDEFG"},
  };
  for (const auto& [id, shown] : cases) {
    s().SCNID = id;
    UPSCNID(s());
    EXPECT_EQ(fx_.Text(1, 73, 6), shown) << id;
  }
}

TEST_F(ToolkitTest, MessagesQuitHintsAndNavigation) {
  // Filled beforehand so that the check proves ERRLST blanks the rest of the line after a shorter
  // message.
  s().screen.Say(23, 0, std::string(79, '#'));
  ERRLST(s(), "No access allowed");
  EXPECT_EQ(fx_.Row(23), Padded("No access allowed", 80));
  EXPECT_EQ(Attr(23, 0), 0x0C);
  // Only the message itself is in ERRCOL; the blanks behind it are in NORMAL.
  EXPECT_EQ(Attr(23, 40), 0x07);
  EXPECT_EQ(Standard(), 0x07);

  s().screen.Say(21, 0, std::string(80, '#'));
  ESCQUIT(s());
  // The # left at both ends show that ESCQUIT writes columns 1 to 78 and spares the two frame
  // columns. After 31 blanks the text starts at column 32.
  EXPECT_EQ(fx_.Row(21), "#" + Padded(std::string(31, ' ') + "ESC to QUIT", 78) + "#");
  EXPECT_EQ(Attr(21, 32), 0x1F);
  EXPECT_EQ(Standard(), 0x07);

  // The second argument is the colour to leave in force, not the colour of the hint, which is
  // HILITE.
  NAVQUIT(s(), s().INFO);
  EXPECT_EQ(fx_.Text(21, 15, 53), "ESC To QUIT, PgUp To move BACK, PgDn To move FORWARD ");
  EXPECT_EQ(Attr(21, 15), 0x1F);
  EXPECT_EQ(Standard(), 0x0E);  // NAVQUIT leaves the colour asked for
}

TEST_F(ToolkitTest, GetynTakesOnlyYOrN) {
  struct Case {
    const char* keys;
    bool result;
    const char* shown;
  };
  const Case cases[] = {
      {"y{Enter}", true, "Y"},
      {"N{Enter}", false, "N"},
      {"{Enter}x{Enter}{Bs}Y{Enter}", true, "Y"},  // blank and X are refused
      {"{Esc}", false, "N"},                       // Esc counts as N and shows it
  };
  CLRSCN(s());
  for (const Case& c : cases) {
    // A case must supply enough keys to end the prompt: when the script runs dry the console
    // throws ScriptExhausted instead of waiting.
    fx_.Keys(c.keys);
    EXPECT_EQ(GETYN(s(), "OK .. "), c.result) << c.keys;
    EXPECT_EQ(fx_.Text(21, 0, 18), "║ OK .. ? (Y/N) " + std::string(c.shown) + " ") << c.keys;
    // Nothing may be left over, since a key still pending would be read by the next case.
    EXPECT_EQ(fx_.console().pending(), 0u) << c.keys;
  }
}

TEST_F(ToolkitTest, XinkeyTranslatesKeys) {
  struct Case {
    const char* keys;
    const char* result;
    int functionke;
  };
  // Function key n is reported as 1 - n beside a blank result: F2 gives -1, F9 -8, F10 -9. Letters
  // come back in upper case, and the two UTF-8 bytes of é as the single byte 0x82.
  const Case cases[] = {
      {"a", "A", 0},      {"7", "7", 0},      {"{Esc}", "Q", 0},    {"{Up}", "P", 0},
      {"{PgUp}", "P", 0}, {"{Down}", "N", 0}, {"{PgDn}", "N", 0},   {"{F2}", " ", -1},
      {"{F9}", " ", -8},  {"{F10}", " ", -9}, {"{Enter}", "\r", 0}, {"\xC3\xA9", "\x82", 0},
  };
  for (const Case& c : cases) {
    // A value no key produces, so that a 0 afterwards proves XINKEY set it and did not just leave
    // it alone.
    s().FUNCTIONKE = 99;
    fx_.Keys(c.keys);
    EXPECT_EQ(XINKEY(s()), c.result) << c.keys;
    EXPECT_EQ(s().FUNCTIONKE, c.functionke) << c.keys;
  }
}

TEST_F(ToolkitTest, F1AtTheKeyReaderShowsHelpAndWaitsOn) {
  // The help text is found by the screen's id, here TOP, in the HELP folder of the test's own
  // directory.
  fx_.WriteFile("HELP/TOP.HLP", "Main menu help\r\n");
  s().SCNID = "TOP";
  s().screen.Say(10, 10, "under the help");
  fx_.Keys("{F1}{Enter}b");  // the Enter only closes the help screen
  EXPECT_EQ(XINKEY(s()), "B");
  EXPECT_EQ(fx_.Text(10, 10, 14), "under the help");
  EXPECT_EQ(fx_.console().pending(), 0u);
}

TEST_F(ToolkitTest, GetkeyWaitsForAKeyOfTheMask) {
  std::string opt = " ";
  // Neither X nor the blank that F2 yields is in the mask, so both are passed over; Esc ends the
  // call.
  fx_.Keys("x{F2}{Esc}b");
  GETKEY(s(), opt, "ABQ");
  EXPECT_EQ(opt, "Q");  // Esc is Q
  fx_.Keys("c{F3}b");
  GETKEY(s(), opt, "AB");
  EXPECT_EQ(opt, "B");
  EXPECT_EQ(s().screen.cursor_shape(), CursorShape::kLine);
}

TEST_F(ToolkitTest, GetopdIsTheMainMenuPrompt) {
  s().WINDOW = "Periods 1 to 12, current 3";
  MENUT(s(), "SYSTEM MAIN MENU");
  // The test draws the menu entry itself, as a menu screen would, so that it can check that
  // choosing H recolours the letter and its arrow but not the label.
  s().screen.Say(9, 38, "H" + s().PROMPT + "Enter Petty Cash Requisitions");
  s().screen.Say(23, 0, "old message");
  std::string opt = " ";
  fx_.Keys("zh");
  // Entries start at row 7, two rows apart, with the left column at 4 and the right at 38. "G" is
  // the first letter on the right, which puts H at row 7 + 2 * 1 = 9.
  GETOPD(s(), opt, "ABCDEFGHIJKLQ", 7, 4, 38, "G", " DOS");
  EXPECT_EQ(opt, "H");
  EXPECT_EQ(fx_.Text(20, 6, 31), "Enter your selection (A-L or Q)");
  EXPECT_EQ(fx_.Text(21, 29, 21), "QUIT to return to DOS");
  EXPECT_EQ(Attr(21, 29), 0x1F);
  EXPECT_EQ(fx_.Row(23), std::string(80, ' '));
  EXPECT_EQ(fx_.Text(9, 38, 7), "H  ═»» ");
  EXPECT_EQ(Attr(9, 38), 0x1F);  // the chosen entry in HILITE
  EXPECT_EQ(Attr(9, 45), 0x07);  // its label as it was
  EXPECT_EQ(Standard(), 0x07);
  EXPECT_EQ(s().screen.cursor_shape(), CursorShape::kLine);
}

TEST_F(ToolkitTest, GetopdPlacesLettersOnTheirSide) {
  struct Case {
    const char* key;
    int row, col;
  };
  // The rows start again at the top for the right-hand column: F is the sixth on the left, 7 + 2 *
  // 5 = 17, and so is L on the right.
  const Case cases[] = {{"a", 7, 4}, {"f", 17, 4}, {"g", 7, 38}, {"l", 17, 38}};
  for (const Case& c : cases) {
    // Wipes the entry highlighted by the previous case.
    CLRSCN(s());
    std::string opt;
    fx_.Keys(c.key);
    GETOPD(s(), opt, "ABCDEFGHIJKLQ", 7, 4, 38, "G", " DOS");
    EXPECT_EQ(Attr(c.row, c.col), 0x1F) << c.key;
    EXPECT_EQ(fx_.Text(c.row, c.col, 1), std::string(1, static_cast<char>(c.key[0] - 32)));
  }
  // A right-hand column at 70 or beyond is not drawn.
  CLRSCN(s());
  std::string opt;
  fx_.Keys("{Esc}h");
  GETOPD(s(), opt, "ABCDEFGHQ", 8, 4, 70, "E", "MAIN");
  EXPECT_EQ(opt, "Q");
  GETOPD(s(), opt, "ABCDEFGHQ", 8, 4, 70, "E", "MAIN");
  // H is the fourth letter from E, so it would have been marked at row 8 + 2 * 3 = 14.
  EXPECT_EQ(fx_.Text(14, 70, 1), " ");
}

TEST_F(ToolkitTest, GetopOnOneColumnWithAMenuToReturnTo) {
  CLRSCN(s());
  std::string opt;
  fx_.Keys("c");
  GETOP(s(), opt, "ABCDQ", 8, "EXTENDED OPTIONS");
  EXPECT_EQ(opt, "C");
  EXPECT_EQ(fx_.Text(20, 6, 31), "Enter your selection (A-D or Q)");
  // 16 characters: from column 28 - 8 = 20.
  EXPECT_EQ(fx_.Text(21, 20, 40), "QUIT to return to EXTENDED OPTIONS menu ");
  // No menu was drawn here, so the letter and arrow come from GETOP itself, at row 8 + 2 * 2 = 12.
  EXPECT_EQ(fx_.Text(12, 26, 7), "C  ═»» ");
  EXPECT_EQ(Attr(12, 26), 0x1F);
}

TEST_F(ToolkitTest, F9AndF10AtALetterPromptThenTheSamePromptAgain) {
  s().WINDOW = "Periods 1 to 12, current 3";
  CLRSCN(s());
  std::string opt;
  fx_.Keys("{F9}{F2}{F10}{Enter}b");
  GETOP(s(), opt, "ABQ", 8, "MAIN");
  EXPECT_EQ(opt, "B");
  // F10 asked, the answer N (Enter on the "N") went back to the prompt; the
  // prompt's end blanked rows 23 and 24 again.
  EXPECT_EQ(fx_.Row(23), std::string(80, ' '));
  EXPECT_EQ(fx_.console().pending(), 0u);
}

TEST_F(ToolkitTest, FunckeyShowsTheWindowAndAsksBeforeQuitting) {
  s().WINDOW = "Periods 1 to 12, current 3";
  std::string xop = "A";
  // Set by hand to what XINKEY reports for F9; -9 below stands for F10. FUNCKEY acts on this field
  // and blanks the option, so the caller does not take the old letter for a choice.
  s().FUNCTIONKE = -8;
  FUNCKEY(s(), xop);
  EXPECT_EQ(xop, " ");
  EXPECT_EQ(fx_.Text(24, 0, 26), "Periods 1 to 12, current 3");
  EXPECT_EQ(Attr(24, 0), 0x0E);

  s().FUNCTIONKE = -9;
  fx_.Keys("x{Enter}{Bs}n{Enter}");  // X is refused, the cursor stays for the N
  FUNCKEY(s(), xop);
  // The question is already gone from the session's screen when FUNCKEY returns, so it is looked
  // for in what the console last presented.
  EXPECT_EQ(fx_.console().presented().Text(23, 0, 21), " QUIT to DOS? (Y/N) N");
  EXPECT_EQ(fx_.Row(23), std::string(80, ' '));
  EXPECT_EQ(s().screen.cursor_shape(), CursorShape::kHidden);

  s().FUNCTIONKE = -9;
  fx_.Keys("{Bs}y{Enter}");
  // A colour unlike the plain one, so that the check after the exception proves it was reset.
  s().screen.SetColour("14/1,0/7,0");
  // The end of the program arrives as an exception that unwinds to the caller, which lets the test
  // go on and look at the screen.
  EXPECT_THROW(FUNCKEY(s(), xop), EndOfProgram);
  // TERMINATE: plain colours, a clear screen.
  EXPECT_EQ(s().screen.colour(), (Colour{0x07, 0x70, 0x00}));
  EXPECT_EQ(fx_.Row(24), std::string(80, ' '));
  EXPECT_EQ(Attr(12, 40), 0x07);
}

TEST_F(ToolkitTest, GetoptDrawsTheBarAndPicksAWordByItsFirstLetter) {
  CLRSCN(s());
  s().screen.Say(23, 0, "old message");
  std::string opt;
  fx_.Keys("xc");
  GETOPT(s(), opt, "Add/Change/Delete/Enquire/Next/Prev/Quit", "MAIN MENU");
  // The option comes back as the word's first letter; x begins none of the words and is ignored.
  EXPECT_EQ(opt, "C");
  // 40 characters: OSET 19, the words from column 20.
  EXPECT_EQ(fx_.Text(20, 0, 80), "║" + std::string(19, ' ') +
                                     "Add/CHANGE/Delete/Enquire/Next/Prev/Quit" +
                                     std::string(18, ' ') + " ║");
  // Column 24 is the C of CHANGE, four cells after the A of Add, which stays in NORMAL.
  EXPECT_EQ(Attr(20, 24), 0x1F);
  EXPECT_EQ(Attr(20, 20), 0x07);
  // The quit line is gone again, and so is the message.
  EXPECT_EQ(fx_.Row(21), "║" + std::string(78, ' ') + "║");
  EXPECT_EQ(fx_.Row(23), std::string(80, ' '));
}

TEST_F(ToolkitTest, GetoptKeysForQuitPrevAndNext) {
  struct Case {
    const char* line;
    const char* keys;
    const char* opt;
  };
  // PgUp and Down work through the words Prev and Next. In the last case "/" must be refused
  // although it stands in the line, because it separates words and begins none.
  const Case cases[] = {
      {"Add/Change/Delete/Enquire/Next/Prev/Quit", "{Esc}", "Q"},
      {"Add/Change/Delete/Enquire/Next/Prev/Quit", "{PgUp}", "P"},
      {"Add/Change/Delete/Enquire/Next/Prev/Quit", "{Down}", "N"},
      {"Accept/Modify", "{Esc}{F2}/m", "M"},  // no Quit: Esc is ignored
  };
  for (const Case& c : cases) {
    std::string opt;
    fx_.Keys(c.keys);
    GETOPT(s(), opt, c.line, "MAIN");
    EXPECT_EQ(opt, c.opt) << c.keys;
    EXPECT_EQ(fx_.console().pending(), 0u) << c.keys;
  }
}

TEST_F(ToolkitTest, GetoptWithABlankQuitTextUsesRow21AndNoQuitLine) {
  CLRSCN(s());
  s().screen.Say(20, 1, "row twenty");
  std::string opt;
  fx_.Keys("m");
  GETOPT(s(), opt, "Accept/Modify/Quit", " MAIN MENU");
  // 18 characters: OSET 30.
  EXPECT_EQ(fx_.Text(21, 1, 48), std::string(30, ' ') + "Accept/MODIFY/Quit");
  EXPECT_EQ(fx_.Text(20, 1, 10), "row twenty");

  // Text put in the way, so that the blank row checked below is GETOPT's doing.
  s().screen.Say(21, 1, "row twenty-one");
  fx_.Keys("a");
  GETOPT(s(), opt, "Accept/Modify/Quit", "XNONE");  // "X": row 21 blanked, no quit line
  EXPECT_EQ(fx_.Row(21), "║" + std::string(78, ' ') + "║");
  EXPECT_EQ(fx_.Text(20, 31, 6), "ACCEPT");
}

TEST_F(ToolkitTest, TheAccessLetterDecidesTheWordsOffered) {
  std::string opt;
  s().ACTION = "W";
  fx_.Keys("a");
  GETOPT8(s(), opt, "HEADING");
  EXPECT_EQ(opt, "A");
  EXPECT_EQ(fx_.Text(20, 20, 40), "ADD/Change/Delete/Enquire/Next/Prev/Quit");

  s().ACTION = "R";
  // A, C and D must be passed over and E taken; an accepted A would end the call with the wrong
  // option.
  fx_.Keys("acde");  // the letters that change data are not offered
  GETOPT8(s(), opt, "HEADING");
  EXPECT_EQ(opt, "E");
  EXPECT_EQ(fx_.Text(20, 29, 22), "ENQUIRE/Next/Prev/Quit");

  fx_.Keys("aq");
  GETOPT13(s(), opt, "HEADING");
  EXPECT_EQ(opt, "Q");
  EXPECT_EQ(fx_.Text(20, 34, 12), "Enquire/QUIT");

  s().ACTION = "W";
  fx_.Keys("d");
  GETOPT13(s(), opt, "HEADING");
  EXPECT_EQ(opt, "D");
  // An odd length: (78 - 23) / 2 is 27.5, taken as 28, so the words start at column 29.
  EXPECT_EQ(fx_.Text(20, 29, 23), "Add/DELETE/Enquire/Quit");
}

TEST_F(ToolkitTest, ValidynAndTheNativeHelpers) {
  EXPECT_TRUE(VALIDYN("Y"));
  EXPECT_TRUE(VALIDYN("N"));
  EXPECT_FALSE(VALIDYN("y"));
  EXPECT_FALSE(VALIDYN(" "));
  EXPECT_FALSE(VALIDYN(""));
  // Off before on, so that each of the two checks sees a change of shape.
  CURSOROFF(s());
  EXPECT_EQ(s().screen.cursor_shape(), CursorShape::kHidden);
  CURSORON(s());
  EXPECT_EQ(s().screen.cursor_shape(), CursorShape::kLine);
  EXPECT_TRUE(ISCOLOR(s()));
  EXPECT_TRUE(ISPRINTER(s()));
  // A second session with its own folder and a console without colour; the fixture's session is
  // not affected.
  SessionFixture mono(Date::FromYmd(2026, 1, 15), "10:30:00", false);
  EXPECT_FALSE(ISCOLOR(mono.s()));
}

TEST_F(ToolkitTest, NoPrinterWhenTheSpoolFolderCannotBeMade) {
  // A plain file already has the spool folder's name, so the folder cannot be created.
  fx_.WriteFile("PRINTOUT", "a file in the way");
  EXPECT_FALSE(ISPRINTER(s()));
}

TEST_F(ToolkitTest, TheSessionStartsOnTheClocksDate) {
  // Day first, two digits each; a day of 15 cannot be mistaken for a month.
  EXPECT_EQ(s().TASKDATE, "15/01/26");
  EXPECT_EQ(s().clock->TimeOfDay(), "10:30:00");
}

}  // namespace
}  // namespace kav
