// The readable copy of a print job ("KAVnnnnn.TXT", printer.h) as lines and
// pages for reading on the screen. Only where each line starts is held in
// memory; a line's text is read from the file when it is asked for, so a
// printout of a million lines costs its line index, not its text.
//
// Lines end at a line feed (a carriage return before it is dropped). A form
// feed ends the line it interrupts and starts a new page with whatever
// follows it; a form feed at the very end of the file starts none.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kav {

class PrintoutText {
 public:
  // Indexes the file. One that cannot be read has no lines and no pages.
  explicit PrintoutText(const std::filesystem::path& file);

  size_t lines() const { return lines_.size(); }
  // Pages, counting one for a file with any byte in it; 0 for an empty file.
  int pages() const { return static_cast<int>(page_starts_.size()); }
  // The widest line in columns (characters, not bytes).
  size_t width() const { return width_; }

  // Line `i` in code page 437 (the copy is UTF-8), without its line end;
  // "" for a line past the end or one that can no longer be read.
  std::string Line(size_t i);
  // The page (from 0) that line `i` is on; 0 without pages.
  int PageOf(size_t i) const;

 private:
  struct Span {
    uint64_t begin;
    uint32_t length;
  };

  std::ifstream in_;
  std::vector<Span> lines_;
  std::vector<size_t> page_starts_;  // the first line of each page
  size_t width_ = 0;
};

}  // namespace kav
