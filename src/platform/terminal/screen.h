// The 80 x 25 text screen: a code-page-437 character and an attribute per
// cell, the current colour, and the cursor. Everything drawn goes here first;
// a console (ncurses_console.h, headless_console.h) presents it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/colour.h"
#include "platform/values/money.h"

namespace kav {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape { kHidden, kLine, kBlock };

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  // The whole screen with the cursor position, for save and restore.
  struct Image {
    std::array<Cell, kRows * kCols> cells;
    int row = 0;
    int col = 0;
  };

  Screen();

  // The cell at (row, col); a position off the screen reads as a blank.
  Cell At(int row, int col) const;
  // Writes one cell; positions off the screen are ignored.
  void Put(int row, int col, uint8_t ch, uint8_t attr);
  // Writes code-page-437 text from (row, col) in `attr`, cut at column 79;
  // the cursor ends just after the text.
  void Write(int row, int col, std::string_view text, uint8_t attr);
  // Write in the standard attribute of the current colour.
  void Say(int row, int col, std::string_view text);
  // Say under a display picture ("@!", "99,999.99", ...; platform/values/picture.h).
  void SayPic(int row, int col, std::string_view text, std::string_view picture);
  void SayPic(int row, int col, Money value, std::string_view picture);
  void SayPic(int row, int col, double value, std::string_view picture);

  // The current colour; a colour string is applied over the current one.
  void SetColour(std::string_view colour_string);
  void SetColour(Colour colour) { colour_ = colour; }
  const Colour& colour() const { return colour_; }

  // Blanks in the standard attribute of the current colour. Clear() also
  // homes the cursor.
  void Clear();
  void ClearEol(int row, int col);  // from (row, col) to the end of the row
  void ClearEos(int row, int col);  // from (row, col) to the end of the screen
  // Scrolls every row up by one, blanking row 24 (line output past the bottom).
  void ScrollUp();

  void MoveCursor(int row, int col);
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  void SetCursorShape(CursorShape shape);
  CursorShape cursor_shape() const { return shape_; }

  Image Save() const;
  void Restore(const Image& image);

  // A row, or `len` cells of it from `col`, as UTF-8 (for tests and dumps).
  std::string RowText(int row) const;
  std::string Text(int row, int col, int len) const;
  // The raw code-page-437 characters of `len` cells from (row, col).
  std::string Cp437Text(int row, int col, int len) const;
  // All 25 rows, numbered, one per line.
  std::string Dump() const;

  // Grows with every change, so a console presents only what changed.
  uint64_t version() const { return version_; }

 private:
  static bool OnScreen(int row, int col) {
    return row >= 0 && row < kRows && col >= 0 && col < kCols;
  }
  std::array<Cell, kRows * kCols> cells_;
  Colour colour_;
  int row_ = 0;
  int col_ = 0;
  CursorShape shape_ = CursorShape::kLine;
  uint64_t version_ = 1;
};

}  // namespace kav
