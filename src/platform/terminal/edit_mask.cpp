/*
 * Turns a picture into a template and answers, for one position at a time, whether the cursor
 * stops there and what a typed character becomes. Accept, Next, Prev and SegmentEnd all rest on
 * Editable, which counts positions outside the template as fixed. Its list of letters must match
 * the cases in Accept, or the cursor would stop where nothing can be typed.
 */
#include "platform/terminal/edit_mask.h"

#include <cstdint>

#include "platform/values/text.h"

namespace kav {

bool IsLetterCp437(char c) {
  // Plain char may be signed, and then codes from 128 up would compare as negative numbers. Codes
  // 155 to 159 are left out because they are currency signs.
  const auto u = static_cast<uint8_t>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 128 && u <= 154) ||
         (u >= 160 && u <= 165);
}

EditMask EditMask::Parse(std::string_view picture) {
  EditMask mask;
  if (!picture.empty() && picture.front() == '@') {
    const size_t blank = picture.find(' ');
    const std::string_view functions =
        picture.substr(1, blank == picture.npos ? picture.npos : blank - 1);
    for (char f : functions) {
      if (f == '!') mask.upper_ = true;
    }
    picture = blank == picture.npos ? std::string_view() : picture.substr(blank + 1);
  }
  mask.tmpl_ = std::string(picture);
  return mask;
}

void EditMask::SetDefaultTemplate(int width, char fill) {
  if (tmpl_.empty()) tmpl_.assign(width < 1 ? 1 : width, fill);
}

bool EditMask::Editable(int pos) const {
  if (pos < 0 || pos >= width()) return false;
  switch (tmpl_[pos]) {
    case '9':
    case '#':
    case 'A':
    case 'N':
    case 'X':
    case '!':
    case 'L':
    case 'Y':
      return true;
    default:
      return false;
  }
}

char EditMask::Accept(int pos, char c) const {
  if (!Editable(pos)) return 0;
  const auto u = static_cast<uint8_t>(c);
  if (u < 32 || u == 127) return 0;
  if (upper_) c = UpperCp437(c);
  const bool digit = c >= '0' && c <= '9';
  switch (tmpl_[pos]) {
    case '9':
      return digit ? c : 0;
    case '#':
      return digit || c == ' ' || c == '+' || c == '-' ? c : 0;
    case 'A':
      return IsLetterCp437(c) ? c : 0;
    case 'N':
      return IsLetterCp437(c) || digit ? c : 0;
    case 'X':
      return c;
    case '!':
      return UpperCp437(c);
    case 'L': {
      const char up = UpperCp437(c);
      return up == 'T' || up == 'F' || up == 'Y' || up == 'N' ? up : 0;
    }
    case 'Y': {
      const char up = UpperCp437(c);
      return up == 'Y' || up == 'N' ? up : 0;
    }
    default:
      return 0;
  }
}

int EditMask::Next(int pos) const {
  for (int p = pos + 1; p < width(); ++p) {
    if (Editable(p)) return p;
  }
  return -1;
}

int EditMask::Prev(int pos) const {
  for (int p = pos - 1; p >= 0; --p) {
    if (Editable(p)) return p;
  }
  return -1;
}

int EditMask::SegmentEnd(int pos) const {
  int p = pos;
  while (Editable(p)) ++p;
  return p;
}

}  // namespace kav
