#include "platform/terminal/colour.h"

#include <cctype>
#include <string>

#include "platform/values/text.h"

namespace kav {
namespace {

// One colour: a number 0..15 or letters; "+" and "*" may stand anywhere.
// Sets *value (0..15), *bright and *blink. Empty means black.
bool ParseOne(std::string_view text, int* value, bool* bright, bool* blink) {
  std::string letters;
  std::string digits;
  for (char c : Trim(text)) {
    if (c == '+') {
      *bright = true;
    } else if (c == '*') {
      *blink = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      letters += UpperAscii(c);
    } else if (c != ' ') {
      return false;
    }
  }
  if (!digits.empty() && !letters.empty()) return false;
  if (!digits.empty()) {
    if (digits.size() > 2) return false;
    const int n = std::stoi(digits);
    if (n > 15) return false;
    *value = n;
    return true;
  }
  // Letters combine as the PC's colour bits: B 1, G 2, R 4; W is all three,
  // N none. U (underline) shows as blue, I (inverse) is handled by the caller.
  int bits = 0;
  for (char c : letters) {
    switch (c) {
      case 'N':
        break;
      case 'B':
        bits |= 1;
        break;
      case 'U':
        bits |= 1;
        break;
      case 'G':
        bits |= 2;
        break;
      case 'R':
        bits |= 4;
        break;
      case 'W':
        bits |= 7;
        break;
      case 'X':
        break;  // blank: black, the caller makes it black on black
      default:
        return false;
    }
  }
  *value = bits;
  return true;
}

}  // namespace

bool ParseAttribute(std::string_view pair, uint8_t* attr) {
  pair = Trim(pair);
  if (pair.empty()) return false;
  const size_t slash = pair.find('/');
  std::string_view fg_text = pair.substr(0, slash);
  std::string_view bg_text = slash == std::string_view::npos ? "" : pair.substr(slash + 1);
  if (Trim(fg_text) == "I" || Trim(fg_text) == "i") {  // inverse video
    *attr = 0x70;
    return true;
  }
  int fg = 0, bg = 0;
  bool bright = false, blink = false;
  if (!ParseOne(fg_text, &fg, &bright, &blink)) return false;
  if (!ParseOne(bg_text, &bg, &bright, &blink)) return false;
  if (Trim(fg_text) == "X" || Trim(fg_text) == "x") fg = bg;
  if (bright) fg |= 8;
  if (bg > 7) {
    blink = true;
    bg &= 7;
  }
  *attr = static_cast<uint8_t>(fg | (bg << 4) | (blink ? 0x80 : 0));
  return true;
}

Colour ParseColour(std::string_view text, Colour base) {
  Colour out = base;
  uint8_t* parts[3] = {&out.standard, &out.enhanced, &out.border};
  for (int i = 0; i < 3; ++i) {
    const size_t comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    uint8_t attr = 0;
    if (ParseAttribute(part, &attr)) *parts[i] = attr;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

}  // namespace kav
