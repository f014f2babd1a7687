// Blanks and letter case of the fixed-width texts the tables and screens hold.
// A blank is the space character only: NULs and other control bytes are kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kav {

// `text` without its trailing (TrimRight), leading (TrimLeft) or both (Trim)
// blanks; a text of blanks gives "". The view points into `text`.
std::string_view TrimRight(std::string_view text);
std::string_view TrimLeft(std::string_view text);
std::string_view Trim(std::string_view text);

// `text` cut to `width` characters, or filled with blanks on the right up to it.
std::string Padded(std::string_view text, size_t width);

// True when `text` is empty or holds only blanks.
bool IsBlank(std::string_view text);

// Upper case of a–z only, every other byte kept: for names of fields, files,
// functions and settings, which are plain ASCII.
inline char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string UpperAscii(std::string_view text);
// Whether `a` and `b` are the same name, or `text` ends with `tail`, when the
// case of a–z is ignored.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool EndsWithIgnoringCase(std::string_view text, std::string_view tail);

// Upper case in code page 437, as an "@!" picture and UPPER() convert: a–z
// and the small accented letters that have a capital in the code page.
char UpperCp437(char c);
std::string UpperCp437(std::string_view text);

}  // namespace kav
