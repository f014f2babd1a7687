// Lines of a comma-separated ("delimited") text file as the ledger imports
// them: values separated by commas, text in double quotes, "" inside quotes
// standing for one quote. A reader of such files that keeps memory bounded
// whatever the file holds.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/refusal.h"

namespace kav {

struct DelimitedValue {
  std::string text;
  bool quoted = false;
};

// Splits one line (without its line end); refused with what is wrong
// ("unterminated quote"). Unquoted values lose their surrounding blanks.
Refusal ParseDelimitedLine(std::string_view line, std::vector<DelimitedValue>* values);

// Reads a text file line by line. A byte-order mark at the start is skipped,
// a 0x1A ends the file (as DOS editors wrote it), and a line longer than the
// limit is skipped whole with only its first bytes ever held in memory.
class LineReader {
 public:
  LineReader(std::FILE* file, size_t max_line) : file_(file), max_line_(max_line) {}
  // The next line without "\n" or "\r\n"; false at the end of the file.
  // `too_long` is set when the line was longer than the limit (then `line`
  // holds only its start).
  bool Next(std::string* line, bool* too_long);
  int line_number() const { return line_number_; }

 private:
  std::FILE* file_;
  size_t max_line_;
  int line_number_ = 0;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace kav
