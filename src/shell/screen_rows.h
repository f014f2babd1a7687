// The rows every screen shares below its work area, and blanking a row.
// The frame's lower box runs from row 19 to row 22 with its side lines in
// columns 0 and 79; the message and status lines below it are written in
// columns 0 to 78, never in the last cell, where a real console would scroll.
#pragma once

#include "shell/session.h"

namespace kav {

inline constexpr int kQuitRow = 21;     // the quit hints and questions inside the lower box
inline constexpr int kMessageRow = 23;  // ERRLST's message line
inline constexpr int kStatusRow = 24;   // the status line: the current printer, WINDOW
// The columns of the message line a message may fill.
inline constexpr size_t kMessageWidth = 79;

// Blanks columns `from` to `to` (both included) of `row` on the screen in the
// standard attribute of the current colour; the cursor ends after `to`.
void ClearRow(Session& s, int row, int from, int to);
// A row between the box's side lines: columns 1 to 78.
void ClearBoxRow(Session& s, int row);
// A row below the box (the message or status line): columns 0 to 78.
void ClearLineRow(Session& s, int row);

}  // namespace kav
