// The letter menus' shared part: lookup by letter, the mask and the labels.
#include "shell/letter_menu.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "shell/session_fixture.h"

namespace kav {
namespace {

// A small entry type of the test's own, run through the helpers that look up a typed letter, build
// the key mask, fill a label's placeholder and draw the entries. The helpers use its letter, row
// and col; the label reaches the screen through the caller's function.
struct Entry {
  char letter;
  int row;
  int col;
  std::string_view label;
};

constexpr Entry kEntries[] = {
    {'A', 8, 4, "First"},
    {'B', 10, 4, "Second CHK_ID"},
    {'C', 8, 40, "Third"},
};

TEST(LetterMenu, FindsTheEntryOfOneLetterOnly) {
  const std::span<const Entry> entries(kEntries);
  struct Case {
    std::string OPT;
    const Entry* want;
  };
  // A match needs exactly one character in the same case. Q finds nothing although the mask
  // includes it.
  const Case cases[] = {{"A", &kEntries[0]}, {"C", &kEntries[2]}, {"Q", nullptr},
                        {"", nullptr},       {"AB", nullptr},     {"a", nullptr}};
  for (const Case& c : cases) EXPECT_EQ(FindByLetter(entries, c.OPT), c.want) << c.OPT;
}

TEST(LetterMenu, MaskIsTheLettersThenQ) {
  EXPECT_EQ(MenuMask(std::span<const Entry>(kEntries)), "ABCQ");
  EXPECT_EQ(MenuMask(std::span<const Entry>()), "Q");
}

TEST(LetterMenu, FillsTheFirstPlaceholderOnly) {
  EXPECT_EQ(FillPlaceholder("Enter CHK_ID Requisitions", "CHK_ID", "Cheque"),
            "Enter Cheque Requisitions");
  EXPECT_EQ(FillPlaceholder("CHK_ID and CHK_ID", "CHK_ID", "Check"), "Check and CHK_ID");
  EXPECT_EQ(FillPlaceholder("No word", "CHK_ID", "Cheque"), "No word");
}

TEST(LetterMenu, DrawsLetterPromptAndLabelAtEachPlace) {
  SessionFixture fx;
  fx.s().PROMPT = " - ";
  // The function's result is drawn after the letter and PROMPT, so B shows the filled-in word.
  DrawMenuEntries(fx.s(), std::span<const Entry>(kEntries),
                  [](const Entry& e) { return FillPlaceholder(e.label, "CHK_ID", "Cheque"); });
  EXPECT_EQ(fx.Text(8, 4, 9), "A - First");
  EXPECT_EQ(fx.Text(10, 4, 17), "B - Second Cheque");
  EXPECT_EQ(fx.Text(8, 40, 9), "C - Third");
}

}  // namespace
}  // namespace kav
