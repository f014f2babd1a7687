// The letter menus' shared part: lookup by letter, the mask, the labels and the loop.
#include "shell/letter_menu.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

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

// A menu loop's table: out of letter order, and D standing where the two
// columns of GETOPD would not put it (the left column, after C on the right).
struct Runnable {
  char letter;
  int row;
  int col;
  std::string_view label;
  void (*run)(Session&);
};

struct Seen {
  std::string scnid;
  uint8_t chosen_attr, other_attr, label_attr;
};
std::vector<Seen> seen;

void Record(Session& s) {
  seen.push_back({s.SCNID, s.screen.At(12, 4).attr, s.screen.At(8, 4).attr,
                  s.screen.At(12, 4 + 1 + static_cast<int>(s.PROMPT.size())).attr});
}

constexpr Runnable kLoopEntries[] = {
    {'C', 8, 40, "Third", Record},
    {'A', 8, 4, "First", Record},
    {'D', 12, 4, "Fourth", Record},
    {'B', 10, 4, "Second", Record},
};

class LetterMenuLoop : public ::testing::Test {
 protected:
  LetterMenuLoop() {
    seen.clear();
    fx_.s().PROMPT = " - ";
    fx_.s().SCNID = "K";
  }
  // Runs the loop on `keys`; `refused` is the letter `allowed` turns down.
  bool Run(std::string_view keys, char refused = 0) {
    fx_.Keys(keys);
    return fx_.RunScreen([&] {
      RunLetterMenu(
          fx_.s(), "TEST MENU", "SYSTEM MAIN", std::span<const Runnable>(kLoopEntries),
          [](const Runnable& e) { return e.label; },
          [&](const Runnable& e) {
            asked_.push_back(fx_.s().SCNID);
            return e.letter != refused;
          });
    });
  }
  SessionFixture fx_;
  std::vector<std::string> asked_;
};

TEST_F(LetterMenuLoop, OffersTheLettersInLetterOrderAndMarksTheChoiceWhereItStands) {
  EXPECT_FALSE(Run("D"));
  EXPECT_NE(fx_.Row(3).find("TEST MENU"), std::string::npos);
  EXPECT_EQ(fx_.At(20, 6, 31), "Enter your selection (A-D or Q)");
  EXPECT_EQ(fx_.At(12, 4, 12), "D - Fourth");
  ASSERT_EQ(seen.size(), 1u);
  // D is marked at its own place, not at row 14 of the right column.
  EXPECT_EQ(seen[0].other_attr, seen[0].label_attr);
  EXPECT_NE(seen[0].chosen_attr, seen[0].label_attr);
  EXPECT_EQ(seen[0].scnid, "KD");
}

TEST_F(LetterMenuLoop, RunsWhatIsAllowedUnderTheLetterAndQReturnsWithTheScreenIdAsEntered) {
  EXPECT_TRUE(Run("BCQ", 'C'));
  EXPECT_EQ(asked_, (std::vector<std::string>{"KB", "KC"}));  // asked under the letter
  ASSERT_EQ(seen.size(), 1u);                                 // C refused: nothing run
  EXPECT_EQ(seen[0].scnid, "KB");
  EXPECT_EQ(fx_.s().SCNID, "K");
}

}  // namespace
}  // namespace kav
