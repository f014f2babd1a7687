// Blanks cut from the ends of a text, as the fixed-width fields and printed
// rows of the ledger leave them. Only the blank (32) is cut: a control string
// or a tab is text.
#pragma once

#include <string_view>

namespace kav {

// `text` without its trailing blanks.
std::string_view TrimRight(std::string_view text);
// `text` without its leading and trailing blanks.
std::string_view Trimmed(std::string_view text);

}  // namespace kav
