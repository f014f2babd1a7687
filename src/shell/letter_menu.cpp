/*
 * Builds the text of letter menus: one routine joins letter, prompt and label and draws them, the
 * other puts a ledger's own word into a label.
 */
#include "shell/letter_menu.h"

namespace kav {

void SayMenuEntry(Session& s, int row, int col, char letter, std::string_view label) {
  std::string line(1, letter);
  line += s.PROMPT;
  line += label;
  s.screen.Say(row, col, line);
}

std::string FillPlaceholder(std::string_view label, std::string_view placeholder,
                            std::string_view word) {
  std::string filled(label);
  const size_t at = filled.find(placeholder);
  // A label without the placeholder comes back unchanged.
  if (at != std::string::npos) filled.replace(at, placeholder.size(), word);
  return filled;
}

}  // namespace kav
