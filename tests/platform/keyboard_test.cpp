#include "platform/terminal/keyboard.h"

#include <gtest/gtest.h>

#include "platform/terminal/headless_console.h"
#include "platform/terminal/screen.h"

namespace kav {
namespace {

TEST(KeyboardTest, TheOwnersStepRunsOnceBeforeEachWait) {
  Screen screen;
  HeadlessConsole console;
  Keyboard keyboard(screen, console);
  int runs = 0;
  keyboard.SetBeforeWait([&runs] { ++runs; });
  console.Type("xy");
  EXPECT_EQ(keyboard.Inkey(true), 'x');  // a key was there: no reason to run it yet
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(keyboard.Inkey(true), 'y');
  EXPECT_EQ(keyboard.Inkey(false), 0);  // now the program would wait
  EXPECT_EQ(keyboard.Inkey(false), 0);  // still the same wait
  EXPECT_EQ(runs, 1);
  keyboard.Push('z');
  EXPECT_EQ(keyboard.Inkey(true), 'z');
  EXPECT_EQ(keyboard.Inkey(false), 0);  // a new wait after a key
  EXPECT_EQ(runs, 2);
}

TEST(KeyboardTest, KeysTheStepTookFromTheConsoleComeNext) {
  // The step can wait itself (for a reader of the ledger) and keep the keys
  // typed meanwhile: they are the next keys, before any still to be typed.
  Screen screen;
  HeadlessConsole console;
  Keyboard keyboard(screen, console);
  keyboard.SetBeforeWait([&] {
    console.Type("ab");  // typed while the step waits
    while (const int key = console.ReadKey(false)) keyboard.Push(key);
  });
  EXPECT_EQ(keyboard.Inkey(true), 'a');
  EXPECT_EQ(keyboard.Inkey(true), 'b');
}

}  // namespace
}  // namespace kav
