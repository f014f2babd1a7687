/*
 * Draws the fixed frame around every menu and writes its changing parts: title, screen id, message
 * line and key hints. MENUT starts from CLRSCN, which redraws rows 0 to 22, so whatever a screen
 * shows there must be written after it. The routines set the colour they need and go back to
 * NORMAL, except NAVQUIT, which leaves the colour its caller names.
 */
#include "shell/frame.h"

#include <algorithm>
#include <string>

#include "platform/values/text.h"
#include "shell/native_console.h"
#include "shell/screen_rows.h"

namespace kav {
namespace {

constexpr char kH = '\xCD';  // double horizontal line
constexpr char kV = '\xBA';  // double vertical line
constexpr char kTopLeft = '\xC9';
constexpr char kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
constexpr char kDown = '\xCB';  // junction down from the top line
constexpr char kUp = '\xCA';    // junction up from the bottom line
constexpr char kSingleH = '\xC4';

}  // namespace

void CLRSCN(Session& s) {
  CURSOROFF(s);
  s.screen.SetColour(s.HILITE);

  // Each character is one byte, so an index in the string is a screen column. The junctions at 56
  // and 72 must match the vertical lines of the row below.
  std::string top(80, kH);
  top[0] = kTopLeft;
  top[29] = 't';
  top[30] = 'm';
  top[56] = kDown;
  top[72] = kDown;
  top[79] = kTopRight;
  s.screen.Say(0, 0, top);

  // The pieces must add up to 80: the bars fall at columns 0, 56, 72 and 79, and the box between
  // the last two is columns 73 to 78, where UPSCNID writes.
  std::string middle;
  middle += kV;
  middle += ' ';
  middle += Padded(s.TASKTITLE, 29);  // columns 2 to 30
  middle += std::string(25, ' ');     // columns 31 to 55
  middle += kV;
  middle += " Version ";
  middle += Padded(s.TASKVER, 5);
  middle += ' ';
  middle += kV;
  middle += std::string(6, ' ');  // the screen-id box
  middle += kV;
  s.screen.Say(1, 0, middle);

  std::string bottom(80, kH);
  bottom[0] = kBottomLeft;
  bottom[56] = kUp;
  bottom[72] = kUp;
  bottom[79] = kBottomRight;
  s.screen.Say(2, 0, bottom);

  for (int r = 3; r <= 18; ++r) ClearRow(s, r, 0, 79);

  std::string box_top(80, kH);
  box_top[0] = kTopLeft;
  box_top[79] = kTopRight;
  s.screen.Say(19, 0, box_top);
  std::string box_side(80, ' ');
  box_side.front() = kV;
  box_side.back() = kV;
  s.screen.Say(20, 0, box_side);
  s.screen.Say(21, 0, box_side);
  std::string box_bottom(80, kH);
  box_bottom[0] = kBottomLeft;
  box_bottom[79] = kBottomRight;
  s.screen.Say(22, 0, box_bottom);

  s.screen.SetColour(s.NORMAL);
  CURSORON(s);
}

void MENUT(Session& s, std::string_view T) {
  CLRSCN(s);
  s.screen.SetColour(s.TITCOL);
  // 78 leaves room for the two quotes: a title of 20 characters starts at column 29 and fills 29
  // to 50 with them. A title too long to centre starts at column 0.
  const int title_col = std::max(0, (78 - static_cast<int>(s.TITLE.size())) / 2);
  std::string quoted(1, '"');
  quoted.append(s.TITLE).append(1, '"');
  s.screen.Say(5, title_col, quoted);
  s.screen.SetColour(s.NORMAL);

  const int len = static_cast<int>(T.size());
  const int c = (80 - len) / 2;
  s.screen.Say(3, std::max(0, c), T);
  // The underline reaches one column past the heading on both sides: 46 characters start at column
  // 17, and the line runs from 16 to 63. It is capped at 75.
  const int lines = std::min(len + 2, 75);
  s.screen.Say(4, std::max(0, c - 1), std::string(lines, kSingleH));
  UPSCNID(s);
}

void UPSCNID(Session& s) {
  s.screen.SetColour(s.NORMAL);
  std::string shown;
  // The result is six characters either way, so it covers the old id and stays inside the box.
  // "AB1" becomes " AB1  ", "ABCDE" becomes " ABCDE", and a longer id keeps its last six.
  if (s.SCNID.size() < 5) {
    shown = Padded(std::string(1, ' ').append(s.SCNID), 6);
  } else {
    const std::string padded = std::string(6, ' ') + s.SCNID;
    shown = padded.substr(padded.size() - 6);
  }
  s.screen.Say(1, 73, shown);
}

void ERRLST(Session& s, std::string_view ERRSTR) {
  // The row is blanked over columns 0 to 78 only (the last cell of the
  // line stays unwritten), so a longer message would leave its 80th
  // character behind on every screen after it.
  ClearLineRow(s, kMessageRow);
  s.screen.SetColour(s.ERRCOL);
  s.screen.Say(23, 0, ERRSTR.substr(0, kMessageWidth));
  s.screen.SetColour(s.NORMAL);
}

void ESCQUIT(Session& s) {
  // Blanks the row first, so that no longer hint such as NAVQUIT's shows on either side of this
  // one.
  ClearBoxRow(s, kQuitRow);
  s.screen.SetColour(s.HILITE);
  s.screen.Say(21, 32, "ESC to QUIT");
  s.screen.SetColour(s.NORMAL);
}

void NAVQUIT(Session& s, std::string_view EXITCOL) {
  s.screen.SetColour(s.HILITE);
  s.screen.Say(21, 15, "ESC To QUIT, PgUp To move BACK, PgDn To move FORWARD");
  s.screen.SetColour(EXITCOL);
}

}  // namespace kav
