// The main menu of the ledger program: the twelve functions A to L and Q,
// one declarative table of entries, and the loop that draws the menu,
// classifies the session date, checks the access string and runs a function.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/session.h"

namespace kav {

struct MainMenuEntry {
  char letter;
  int row;
  int col;
  std::string_view label;  // "CHK_ID" in it stands for the word for cheques
  int access;              // the position of ACCESS that governs the entry
  void (*run)(Session&);   // the function the letter runs
  bool needs_eopok;        // runs only while end of period is allowed (EOPOK)
};

// The entries A to L in letter order.
std::span<const MainMenuEntry> MainMenuEntries();

// The entry's label as shown, with CHK_ID filled in.
std::string MainMenuLabel(const Session& s, const MainMenuEntry& entry);

// The menu loop: SCNID "TOP", the menu, ACCESSWIND, the choice (Esc is Q),
// GETACTION with offset 1, SCNID the letter, and the function. Returns when
// Q is chosen; F10 ends the program from the prompt. `opening` (what the
// start-up has to say) is on the message line of the first menu.
void MainMenu(Session& s, std::string opening = {});

}  // namespace kav
