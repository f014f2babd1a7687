// What the statement readers share: the refusal they throw with the line it
// names, the character sets banks write in and their conversion to code
// page 437, and strict parsing of amounts and dates. A reader never guesses
// a number or a day: text that is not one is refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/values/date.h"
#include "platform/values/money.h"

namespace kav {

// The largest statement file read; a bigger one is refused before it is read.
inline constexpr std::size_t kMaxStatementBytes = 64u << 20;

// Thrown by a reader for a file it refuses; `line` is the file's line (1 for
// the file as a whole), `what` a few words on what is wrong there.
struct StatementError {
  int line = 1;
  std::string what;
};

[[noreturn]] void RefuseStatement(int line, std::string what);

enum class Charset { kUtf8, kWindows1252, kLatin1 };

// UTF-8 when `bytes` are valid UTF-8 (ASCII is), else Windows-1252, the
// set banks' exports are written in when they are not UTF-8.
Charset GuessCharset(std::string_view bytes);

// `text` in `charset` as code page 437 for the screen: characters the code
// page lacks become '?', control characters (tabs, line ends) blanks, runs
// of blanks one blank, and no blank at either end.
std::string ToCp437(std::string_view text, Charset charset);

// A decimal amount in cents: an optional sign ('-' or '+', leading), digits,
// and at most two decimals after `decimal` ('.' or ','), or more when those
// past the second are zeros. Blanks at the ends
// are ignored. With `group` (the other separator) allowed between groups of
// three digits before the decimals ("1.234,56"). Nullopt for anything else,
// an empty text and more than 13 whole digits included.
std::optional<Money> ParseAmount(std::string_view text, char decimal, char group = 0);

// The day, or nullopt when it is in no calendar (month 13, 30 February).
std::optional<Date> CheckedDate(int year, int month, int day);

// The number `digits` spell (only '0'-'9', at most 9 of them), or -1.
int DigitsValue(std::string_view digits);

// The 1-based line of byte `offset` in `text`.
int LineAt(std::string_view text, std::size_t offset);

// `text` without a leading UTF-8 byte-order mark.
std::string_view WithoutBom(std::string_view text);

// `text` without blanks, tabs, line ends and other control bytes at its ends.
std::string_view TrimSpace(std::string_view text);

// `a` and `b` joined by one blank, either may be empty.
std::string JoinText(std::string a, std::string_view b);

}  // namespace kav
