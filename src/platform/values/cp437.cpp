/*
 * Converts between code page 437 and UTF-8, with Unicode code points as the middle step. Going
 * out, a byte picks its glyph from the tables and the glyph is encoded; coming in, characters are
 * decoded one at a time and looked up in a sorted table derived from the upper-half glyphs. The
 * two directions do not mirror each other below 128: codes 1 to 31 and 127 become pictures, but
 * those pictures have no way back to their codes.
 */
#include "platform/values/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kav {
namespace {

constexpr std::array<char16_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr std::array<char16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Unicode -> code of the upper half, sorted by Unicode for a binary search.
// A few look-alikes people type are added: Greek beta for sharp s, micro and
// mu, ohm and omega.
using ReverseTable = std::array<std::pair<char32_t, uint8_t>, 128 + 4>;

ReverseTable BuildReverse() {
  ReverseTable t{};
  for (int i = 0; i < 128; ++i) t[i] = {kHigh[i], static_cast<uint8_t>(128 + i)};
  t[128] = {0x03B2, 0xE1};  // greek small beta
  t[129] = {0x03BC, 0xE6};  // greek small mu
  t[130] = {0x2126, 0xEA};  // ohm sign
  t[131] = {0x2211, 0xE4};  // n-ary summation
  // Several characters may share a code: 0x00DF and 0x03B2 both lead to 0xE1. The sort has to
  // follow the last insertion, because UnicodeToCp437 relies on the order.
  std::sort(t.begin(), t.end());
  return t;
}

const ReverseTable& Reverse() {
  static const ReverseTable table = BuildReverse();
  return table;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) {
  if (code < 32) return kLow[code];
  if (code == 127) return 0x2302;
  if (code < 128) return code;
  return kHigh[code - 128];
}

int UnicodeToCp437(char32_t ch) {
  if (ch < 128) return static_cast<int>(ch);
  const ReverseTable& t = Reverse();
  // 0 is the lowest possible second member, so the bound lands on the entry for ch whatever its
  // code is. When ch is absent it lands on a neighbour or the end, hence the test below.
  auto it = std::lower_bound(t.begin(), t.end(), std::pair<char32_t, uint8_t>{ch, 0});
  if (it != t.end() && it->first == ch) return it->second;
  return -1;
}

void AppendUtf8(char32_t ch, std::string& out) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    // For example 0x2592 is split into 4, 6 and 6 bits and becomes E2 96 92.
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) AppendUtf8(Cp437ToUnicode(static_cast<uint8_t>(c)), out);
  return out;
}

// Needs at least one byte in text, since the first is read at once; Utf8ToCp437 loops only while
// some remain.
char32_t NextUtf8(std::string_view& text) {
  const auto b0 = static_cast<uint8_t>(text[0]);
  // The top bits of the first byte give the length; 0 marks a byte that cannot start a character,
  // such as a stray continuation byte.
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (len == 0 || static_cast<int>(text.size()) < len) {
    text.remove_prefix(1);
    return 0xFFFD;
  }
  char32_t ch = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if ((b & 0xC0) != 0x80) {
      // Only the first byte is dropped, so a character after a broken sequence survives: C3 41
      // gives U+FFFD and then 'A'.
      text.remove_prefix(1);
      return 0xFFFD;
    }
    ch = (ch << 6) | (b & 0x3F);
  }
  text.remove_prefix(len);
  return ch;
}

std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    // U+FFFD has no entry in the table, so malformed bytes end as '?' like missing characters do.
    // A cut E2 82 gives two of them, one per byte.
    const int code = UnicodeToCp437(NextUtf8(text));
    out += code < 0 ? '?' : static_cast<char>(code);
  }
  return out;
}

}  // namespace kav
