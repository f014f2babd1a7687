// A one-letter answer typed into a field of its own, as the banking reports
// ask which register to print, in what order, and whether to print a bank.
#pragma once

#include <string_view>

#include "shell/session.h"

namespace kav {

// Reads one character at (row, col), raised to a capital, until it is one of
// `letters`. Returns it, or 0 when the field is left with Esc.
char ReadLetter(Session& s, int row, int col, std::string_view letters);

// Shows `question` at (row, col) and reads the answer one blank after it.
char AskLetter(Session& s, int row, int col, std::string_view question, std::string_view letters);

}  // namespace kav
