// Code page 437, the PC character set every text of the ledger is kept in:
// its 256 characters as Unicode for drawing, and UTF-8 input turned back into
// code page 437 where the character exists there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kav {

// The glyph of a code: 1 to 31 and 127 are the PC's pictures (smileys, arrows,
// the house), 0 shows as a blank.
char32_t Cp437ToUnicode(uint8_t code);

// The code of a Unicode character, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t ch);

// Code page 437 text as UTF-8, every byte as its glyph.
std::string Cp437ToUtf8(std::string_view text);

// UTF-8 text in code page 437; characters the code page lacks, and malformed
// bytes, become '?'. ASCII passes unchanged, control characters included.
std::string Utf8ToCp437(std::string_view text);

// Decodes one UTF-8 character from the front of `text`, advancing it. Returns
// U+FFFD for a malformed sequence (one byte is consumed).
char32_t NextUtf8(std::string_view& text);

// Appends the UTF-8 form of `ch` to `out`.
void AppendUtf8(char32_t ch, std::string& out);

}  // namespace kav
