// Blanking a row: exactly the columns asked, in the current colour.
#include "shell/screen_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/session_fixture.h"

namespace kav {
namespace {

// Runs each row-blanking function of a table against a screen filled with x and inspects the
// message row cell by cell. Both ends of a range, from and to, are blanked columns. A new session
// per case keeps one result from hiding another.
struct RowCase {
  const char* name;
  void (*clear)(Session&, int row);
  int from;
  int to;
};

void Columns3To9(Session& s, int row) { ClearRow(s, row, 3, 9); }

TEST(ScreenRows, BlanksTheColumnsAskedAndNoOther) {
  const RowCase cases[] = {
      {"ClearRow 3-9", Columns3To9, 3, 9},
      {"ClearBoxRow", ClearBoxRow, 1, 78},
      {"ClearLineRow", ClearLineRow, 0, 78},
  };
  for (const RowCase& c : cases) {
    SessionFixture fx;
    Session& s = fx.s();
    s.screen.SetColour("7/0,0/7,0");
    for (int row = kQuitRow; row <= kStatusRow; ++row) s.screen.Say(row, 0, std::string(80, 'x'));
    // The colour changes between filling and blanking, so a blank that kept the attribute of the x
    // before it would fail the check.
    s.screen.SetColour("15/1,0/7,0");
    c.clear(s, kMessageRow);
    for (int col = 0; col < 80; ++col) {
      const bool blanked = col >= c.from && col <= c.to;
      EXPECT_EQ(fx.Text(kMessageRow, col, 1), blanked ? " " : "x") << c.name << " column " << col;
      if (blanked) {
        EXPECT_EQ(s.screen.At(kMessageRow, col).attr, s.screen.colour().standard) << c.name;
      }
    }
    EXPECT_EQ(fx.Row(kQuitRow), std::string(80, 'x')) << c.name;
    EXPECT_EQ(fx.Row(kStatusRow), std::string(80, 'x')) << c.name;
  }
}

}  // namespace
}  // namespace kav
