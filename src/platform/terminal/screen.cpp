/*
 * Keeps the character cells, attributes and cursor of one text screen in memory. Text passes from
 * Say or SayPic through Write to Put, which drops cells outside the grid. Drawing and cursor moves
 * raise version_, and Keyboard::Refresh presents the screen when that number differs from the last
 * one it showed.
 */
#include "platform/terminal/screen.h"

#include <algorithm>
#include <cstdio>

#include "platform/values/cp437.h"
#include "platform/values/picture.h"

namespace kav {

Screen::Screen() { cells_.fill(Cell{}); }

Cell Screen::At(int row, int col) const {
  return OnScreen(row, col) ? cells_[row * kCols + col] : Cell{};
}

void Screen::Put(int row, int col, uint8_t ch, uint8_t attr) {
  if (!OnScreen(row, col)) return;
  cells_[row * kCols + col] = Cell{ch, attr};
  ++version_;
}

void Screen::Write(int row, int col, std::string_view text, uint8_t attr) {
  int c = col;
  for (char ch : text) {
    // A negative column clips on the left: from column -3 the first three characters are dropped
    // and the fourth lands in column 0.
    if (c >= kCols) break;
    Put(row, c, static_cast<uint8_t>(ch), attr);
    ++c;
  }
  // The cursor stops after the last character, or on the last column when the text reaches the
  // edge; a row off the screen leaves it where it was.
  if (row >= 0 && row < kRows) MoveCursor(row, std::clamp(c, 0, kCols - 1));
}

void Screen::Say(int row, int col, std::string_view text) {
  Write(row, col, text, colour_.standard);
}

void Screen::SayPic(int row, int col, std::string_view text, std::string_view picture) {
  Say(row, col, TRANSFORM(text, picture));
}

void Screen::SayPic(int row, int col, Money value, std::string_view picture) {
  Say(row, col, TRANSFORM(value, picture));
}

void Screen::SayPic(int row, int col, double value, std::string_view picture) {
  Say(row, col, TRANSFORM(value, picture));
}

void Screen::SetColour(std::string_view colour_string) {
  colour_ = ParseColour(colour_string, colour_);
}

void Screen::Clear() {
  cells_.fill(Cell{' ', colour_.standard});
  ++version_;
  MoveCursor(0, 0);
}

void Screen::ClearEol(int row, int col) {
  for (int c = std::max(col, 0); c < kCols; ++c) Put(row, c, ' ', colour_.standard);
  MoveCursor(row, col);
}

void Screen::ClearEos(int row, int col) {
  ClearEol(row, col);
  for (int r = row + 1; r < kRows; ++r) ClearEol(r, 0);
  // Each ClearEol moved the cursor to its own row, so it is put back.
  MoveCursor(row, col);
}

void Screen::ScrollUp() {
  std::copy(cells_.begin() + kCols, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kCols, cells_.end(), Cell{' ', colour_.standard});
  ++version_;
}

void Screen::MoveCursor(int row, int col) {
  row_ = std::clamp(row, 0, kRows - 1);
  col_ = std::clamp(col, 0, kCols - 1);
  // Raised even when the cursor stays put; Restore relies on this to have its copied cells
  // presented.
  ++version_;
}

void Screen::SetCursorShape(CursorShape shape) {
  if (shape_ == shape) return;
  shape_ = shape;
  ++version_;
}

// Cursor shape and current colours are not part of the image, so Restore leaves them as they are.
Screen::Image Screen::Save() const { return Image{cells_, row_, col_}; }

void Screen::Restore(const Image& image) {
  cells_ = image.cells;
  MoveCursor(image.row, image.col);
}

std::string Screen::RowText(int row) const { return Text(row, 0, kCols); }

std::string Screen::Text(int row, int col, int len) const {
  return Cp437ToUtf8(Cp437Text(row, col, len));
}

std::string Screen::Cp437Text(int row, int col, int len) const {
  std::string out;
  for (int c = col; c < col + len && c < kCols; ++c) out += static_cast<char>(At(row, c).ch);
  return out;
}

std::string Screen::Dump() const {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    char label[8];
    std::snprintf(label, sizeof label, "%2d|", r);
    out += label;
    out += RowText(r);
    out += "|\n";
  }
  return out;
}

}  // namespace kav
