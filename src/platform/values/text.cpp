/*
 * Trims, pads, compares and upper-cases byte strings, with the space as the only blank. The
 * trimming functions return views into their argument, which must outlive them, while padding and
 * upper-casing a whole text make new strings. Upper-casing goes byte for byte, so the length stays
 * the same.
 */
#include "platform/values/text.h"

#include <cstdint>

namespace kav {

std::string_view TrimRight(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == text.npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view TrimLeft(std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  return start == text.npos ? std::string_view() : text.substr(start);
}

std::string_view Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string Padded(std::string_view text, size_t width) {
  // Longer text is cut: "ABCDE" at width 3 gives "ABC", and "A" gives "A" with two blanks.
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// An empty text counts as blank too.
bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == text.npos; }

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
  // The size test must come first, or the subtraction would wrap around. An empty tail matches
  // every text.
  return text.size() >= tail.size() &&
         EqualsIgnoreCase(text.substr(text.size() - tail.size()), tail);
}

char UpperCp437(char c) {
  // Where char is signed, 0x87 would be negative and match none of the cases below.
  const auto u = static_cast<uint8_t>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 'a' + 'A');
  switch (u) {  // the accented small letters that have a capital in the code page
    case 0x87:
      return static_cast<char>(0x80);  // c cedilla
    case 0x81:
      return static_cast<char>(0x9A);  // u umlaut
    case 0x82:
      return static_cast<char>(0x90);  // e acute
    case 0x84:
      return static_cast<char>(0x8E);  // a umlaut
    case 0x86:
      return static_cast<char>(0x8F);  // a ring
    case 0x91:
      return static_cast<char>(0x92);  // ae
    case 0x94:
      return static_cast<char>(0x99);  // o umlaut
    case 0xA4:
      return static_cast<char>(0xA5);  // n tilde
    default:
      // Letters without a capital in the code page, such as 0x85 (a grave), stay as they are.
      return c;
  }
}

std::string UpperCp437(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperCp437(c);
  return out;
}

}  // namespace kav
