// The screen buffer, code page 437, colour strings, the keyboard and the
// headless console's key scripts.
#include "platform/terminal/screen.h"

#include <gtest/gtest.h>

#include "platform/terminal/colour.h"
#include "platform/values/cp437.h"
#include "platform/terminal/headless_console.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/keys.h"

namespace kav {
namespace {

TEST(Cp437, EveryCodeHasAGlyphAndTheUpperHalfRoundTrips) {
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(code));
    EXPECT_NE(glyph, 0u) << code;
    // Codes below 32 and 127 need only a glyph. Code 0, for one, is drawn as a space, which is
    // also the glyph of 32, so the way back cannot give both.
    if (code >= 32 && code != 127) {
      EXPECT_EQ(UnicodeToCp437(glyph), code) << code;
    }
  }
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB"), "╔═╗");
  EXPECT_EQ(Cp437ToUtf8("\xB3\xC4\xDA\xBF\xC0\xD9"), "│─┌┐└┘");
  // The length is given because a bare literal would end at its zero byte and reach the function
  // empty.
  EXPECT_EQ(Cp437ToUtf8(std::string(1, '\0')), " ");
}

TEST(Cp437, Utf8InputBecomesCp437WhereTheCharacterExists) {
  // The literals are split because a hex escape takes in every hex digit after it: "\xA35" would
  // be read as one escape.
  EXPECT_EQ(Utf8ToCp437("Caf\xC3\xA9 \xC2\xA3"
                        "5"),
            "Caf\x82 \x9C"
            "5");                               // "Café £5"
  EXPECT_EQ(Utf8ToCp437("\xE2\x82\xAC"), "?");  // euro sign: not in 437
  EXPECT_EQ(Utf8ToCp437("a\xFF"
                        "b"),
            "a?b");                     // malformed byte
  EXPECT_EQ(Utf8ToCp437("\xC3"), "?");  // cut sequence
}

TEST(Colour, AttributeNumbersAndLettersGiveTheSameAttributes) {
  struct Case {
    const char* text;
    uint8_t standard, enhanced, border;
  };
  const Case cases[] = {
      {"7/0,0/7,0", 0x07, 0x70, 0x00},   {"W/N,N/W,N", 0x07, 0x70, 0x00},
      {"15/1,14/4,1", 0x1F, 0x4E, 0x01}, {"W+/B,GR+/R,B", 0x1F, 0x4E, 0x01},
      {"bg/n,rb/g,n", 0x03, 0x25, 0x00}, {"R*/W,N/W,N", 0xF4, 0x70, 0x00},
      {"I,X/B,0", 0x70, 0x11, 0x00},
  };
  for (const Case& c : cases) {
    const Colour got = ParseColour(c.text);
    EXPECT_EQ(got.standard, c.standard) << c.text;
    EXPECT_EQ(got.enhanced, c.enhanced) << c.text;
    EXPECT_EQ(got.border, c.border) << c.text;
  }
}

TEST(Colour, MissingOrDamagedPartsKeepTheCurrentOnes) {
  const Colour base = ParseColour("14/1,1/7,2");
  EXPECT_EQ(ParseColour("4/0", base), (Colour{0x04, 0x71, 0x02}));
  EXPECT_EQ(ParseColour("", base), base);
  // An unknown word, a number above 15 and an empty part each leave their own place in the base as
  // it was.
  EXPECT_EQ(ParseColour("banana,77/0,,", base), base);
  EXPECT_EQ(ParseColour(",2/0", base), (Colour{0x1E, 0x02, 0x02}));
}

TEST(Screen, WriteIsCutAtTheEdgeAndLeavesTheCursorAfterTheText) {
  Screen screen;
  // Columns 75 to 79 take five of the eight letters. The cursor then stays on column 79, the last
  // one, instead of moving to 80.
  screen.Write(3, 75, "ABCDEFGH", 0x1E);
  EXPECT_EQ(screen.Text(3, 75, 5), "ABCDE");
  EXPECT_EQ(screen.At(3, 79).attr, 0x1E);
  EXPECT_EQ(screen.cursor_col(), 79);
  screen.Write(5, 10, "xy", 0x07);
  EXPECT_EQ(screen.cursor_row(), 5);
  EXPECT_EQ(screen.cursor_col(), 12);
  // Off the screen: ignored, no crash.
  screen.Write(25, 0, "x", 0x07);
  screen.Write(-1, 0, "x", 0x07);
  // The cut works at the left edge too: "abc" falls on columns -3 to -1 and "d" lands on column 0.
  screen.Write(2, -3, "abcd", 0x07);
  EXPECT_EQ(screen.Text(2, 0, 2), "d ");
}

TEST(Screen, SayUsesTheStandardColourAndClearsBlankInIt) {
  Screen screen;
  screen.SetColour("W+/B,N/W,N");
  screen.Say(0, 0, "Hi");
  EXPECT_EQ(screen.At(0, 0).attr, 0x1F);
  screen.SetColour("GR+/N,N/W,N");
  // Clearing starts with the given column itself, so the "i" goes, and the blanks take the colour
  // set last while "H" stays.
  screen.ClearEol(0, 1);
  EXPECT_EQ(screen.RowText(0), "H" + std::string(79, ' '));
  EXPECT_EQ(screen.At(0, 1).attr, 0x0E);
  screen.Say(10, 5, "keep");
  screen.Say(12, 0, "gone");
  screen.ClearEos(11, 0);
  EXPECT_EQ(screen.Text(10, 5, 4), "keep");
  EXPECT_EQ(screen.Text(12, 0, 4), "    ");
  screen.Clear();
  EXPECT_EQ(screen.Text(10, 5, 4), "    ");
  EXPECT_EQ(screen.cursor_row(), 0);
}

TEST(Screen, SayWithAPictureShowsTheValueAsThePictureShapesIt) {
  Screen screen;
  screen.SetColour("14/1,0/7,0");
  screen.SayPic(1, 0, Money::FromCents(123456), "99,999.99");
  screen.SayPic(2, 0, "abc", "@!");
  screen.SayPic(3, 0, 42.0, "9999");
  EXPECT_EQ(screen.Text(1, 0, 9), " 1,234.56");
  EXPECT_EQ(screen.Text(2, 0, 3), "ABC");
  EXPECT_EQ(screen.Text(3, 0, 4), "  42");
  EXPECT_EQ(screen.At(1, 1).attr, 0x1E);
}

TEST(Screen, RestoreBringsBackEveryCellAndTheCursor) {
  Screen screen;
  screen.Say(4, 4, "before");
  screen.MoveCursor(7, 9);
  // The image carries the cursor as well as the cells: Clear and Say both move it afterwards, so
  // 7, 9 can only come back from here.
  const Screen::Image saved = screen.Save();
  screen.Clear();
  screen.Say(4, 4, "after!");
  screen.Restore(saved);
  EXPECT_EQ(screen.Text(4, 4, 6), "before");
  EXPECT_EQ(screen.cursor_row(), 7);
  EXPECT_EQ(screen.cursor_col(), 9);
}

TEST(KeyScript, NamesTextAndCodes) {
  // F1 is 28, while F2 is -1 and F10 is -9, so key codes must be held in a signed type. A doubled
  // brace types one brace.
  EXPECT_EQ(ParseKeyScript("aB{Enter}{F1}{F2}{F10}{Esc}{#200}{{"),
            (std::vector<int>{'a', 'B', 13, 28, -1, -9, 27, 200, '{'}));
  EXPECT_EQ(ParseKeyScript("{Up}{Down}{PgUp}{PgDn}{Left}{Right}{Home}{End}{Ins}{Del}{Bs}"),
            (std::vector<int>{5, 24, 18, 3, 19, 4, 1, 6, 22, 127, 8}));
  EXPECT_EQ(ParseKeyScript("\xC3\xA9"), (std::vector<int>{0x82}));  // é typed
  // An unknown name or an unclosed brace throws instead of being typed as text, so a misspelt
  // script fails at once.
  EXPECT_THROW(ParseKeyScript("{F11}"), std::invalid_argument);
  EXPECT_THROW(ParseKeyScript("{Enter"), std::invalid_argument);
}

TEST(HeadlessConsole, AScriptThatRunsOutThrowsWithTheScreen) {
  Screen screen;
  HeadlessConsole console;
  Keyboard keyboard(screen, console);
  console.Type("x");
  screen.Say(2, 3, "visible text");
  EXPECT_EQ(keyboard.Inkey(true), 'x');
  try {
    keyboard.Inkey(true);
    FAIL() << "no exception";
  } catch (const ScriptExhausted& e) {
    // The message lists the screen by row number: three blanks for columns 0 to 2 come before the
    // text said at column 3.
    EXPECT_NE(std::string(e.what()).find(" 2|   visible text"), std::string::npos);
  }
}

TEST(HeadlessConsole, APollLoopWithoutKeysEndsInsteadOfHanging) {
  Screen screen;
  HeadlessConsole console;
  Keyboard keyboard(screen, console);
  // One poll with no key waiting returns 0; only going on polling brings the exception.
  EXPECT_EQ(keyboard.Inkey(false), 0);
  EXPECT_THROW(
      {
        for (;;) keyboard.Inkey(false);
      },
      ScriptExhausted);
}

TEST(HeadlessConsole, AnActionRunsOnceTheKeysBeforeItHaveBeenRead) {
  Screen screen;
  HeadlessConsole console;
  Keyboard keyboard(screen, console);
  std::string seen;
  console.Type("ab");
  // Actions queue in line with the keys. Both of these wait until "c" is asked for, then run in
  // order before it is handed over.
  console.Then([&] { seen += "1"; });
  console.Then([&] { seen += "2"; });
  console.Type("c");
  console.Then([&] { seen += "3"; });
  EXPECT_EQ(keyboard.Inkey(true), 'a');
  EXPECT_EQ(keyboard.Inkey(true), 'b');
  EXPECT_EQ(seen, "");  // not before the program asks for the next key
  EXPECT_EQ(keyboard.Inkey(true), 'c');
  EXPECT_EQ(seen, "12");
  EXPECT_THROW(keyboard.Inkey(true), ScriptExhausted);  // the last runs, then no key
  EXPECT_EQ(seen, "123");
}

TEST(Keyboard, PushedKeysComeFirstAndTheLastKeyIsKept) {
  Screen screen;
  HeadlessConsole console;
  Keyboard keyboard(screen, console);
  console.Type("c");
  keyboard.Push("ab");
  EXPECT_EQ(keyboard.Inkey(true), 'a');
  EXPECT_EQ(keyboard.Inkey(true), 'b');
  EXPECT_EQ(keyboard.Inkey(true), 'c');
  EXPECT_EQ(keyboard.last_key(), 'c');
  console.Type("{Esc}");
  // A poll takes a waiting key as well, and it becomes the last key even though the result is
  // dropped here.
  keyboard.Inkey(false);
  EXPECT_EQ(keyboard.last_key(), kKeyEsc);
}

TEST(Keyboard, PresentsTheScreenOnlyWhenItChanged) {
  Screen screen;
  HeadlessConsole console;
  Keyboard keyboard(screen, console);
  console.Type("abc");
  screen.Say(0, 0, "one");
  keyboard.Inkey(true);
  // Nothing was drawn since the first read, so this one presents nothing and the count stays at 1.
  keyboard.Inkey(true);
  EXPECT_EQ(console.presents(), 1);
  screen.Say(0, 0, "two");
  keyboard.Inkey(true);
  EXPECT_EQ(console.presents(), 2);
  EXPECT_EQ(console.presented().Text(0, 0, 3), "two");
}

}  // namespace
}  // namespace kav
