/*
 * Reads lines from a file within a fixed length limit and splits a line into its comma-separated
 * values. The two parts share no state, and a quoted value cannot run on into the next line, since
 * the parser refuses a quote still open at the end of its input.
 */
#include "platform/values/delimited_text.h"

namespace kav {

Refusal ParseDelimitedLine(std::string_view line, std::vector<DelimitedValue>* values) {
  values->clear();
  size_t i = 0;
  const size_t n = line.size();
  // Each round takes one value, then ends or steps over a comma, so an empty line gives one empty
  // value and "a," gives two.
  while (true) {
    DelimitedValue v;
    while (i < n && line[i] == ' ') ++i;
    if (i < n && line[i] == '"') {
      v.quoted = true;
      ++i;
      bool closed = false;
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            v.text += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        v.text += line[i++];
      }
      if (!closed) return Refusal("unterminated quote");
      while (i < n && line[i] == ' ') ++i;
      if (i < n && line[i] != ',') return Refusal("text after a closing quote");
    } else {
      size_t start = i;
      while (i < n && line[i] != ',') ++i;
      size_t end = i;
      while (end > start && line[end - 1] == ' ') --end;
      v.text = std::string(line.substr(start, end - start));
    }
    values->push_back(std::move(v));
    if (i >= n) return Refusal();
    ++i;  // the comma
  }
}

bool LineReader::Next(std::string* line, bool* too_long) {
  line->clear();
  *too_long = false;
  if (ended_) return false;
  if (!started_) {
    started_ = true;
    int a = std::fgetc(file_);
    if (a == 0xEF) {
      int b = std::fgetc(file_);
      int c = b == 0xBB ? std::fgetc(file_) : EOF;
      if (!(b == 0xBB && c == 0xBF)) {
        // Not a byte-order mark after all: those bytes start the line.
        line->push_back(static_cast<char>(a));
        if (b != EOF) line->push_back(static_cast<char>(b));
        if (c != EOF && b == 0xBB) line->push_back(static_cast<char>(c));
      }
    } else if (a != EOF) {
      // C guarantees only one pushed-back character, enough here; the branch above may hold three
      // bytes and puts them into `line` instead.
      std::ungetc(a, file_);
    }
  }
  // Tells an empty line from the end of the file: a lone "\n" still counts as a line, and so does
  // last text without a line end.
  bool any = !line->empty();
  while (true) {
    int c = std::fgetc(file_);
    if (c == EOF || c == 0x1A) {
      ended_ = true;
      break;
    }
    any = true;
    if (c == '\n') break;
    if (line->size() < max_line_) {
      line->push_back(static_cast<char>(c));
    } else {
      *too_long = true;
    }
  }
  if (!any) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  ++line_number_;
  return true;
}

}  // namespace kav
