/*
 * Blanks screen rows by writing spaces over them; both end columns count, so 1 to 78 takes 78.
 */
#include "shell/screen_rows.h"

#include <string>

namespace kav {

void ClearRow(Session& s, int row, int from, int to) {
  s.screen.Say(row, from, std::string(static_cast<size_t>(to - from + 1), ' '));
}

void ClearBoxRow(Session& s, int row) { ClearRow(s, row, 1, 78); }

void ClearLineRow(Session& s, int row) { ClearRow(s, row, 0, 78); }

}  // namespace kav
