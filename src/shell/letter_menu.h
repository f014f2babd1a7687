// What the letter menus share: each is a table of entries with a letter, a
// row, a column and a label, drawn as letter, PROMPT and label, and a chosen
// letter is looked up in the table; one loop (RunLetterMenu) draws the menu,
// asks for a letter and runs its entry. The entry types differ in what they
// run and in what is checked before.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "shell/frame.h"
#include "shell/prompts.h"
#include "shell/session.h"

namespace kav {

// The letters of `entries` in letter order, then "Q": the mask the letter
// prompt accepts, whose last letter it names ("A-J or Q") whatever the
// order of the table.
template <typename Entry>
std::string MenuMask(std::span<const Entry> entries) {
  std::string mask;
  for (const Entry& e : entries) mask.push_back(e.letter);
  std::sort(mask.begin(), mask.end());
  return mask + "Q";
}

// The entry whose letter OPT is (OPT one character); nullptr for any other OPT.
template <typename Entry>
const Entry* FindByLetter(std::span<const Entry> entries, std::string_view OPT) {
  if (OPT.size() != 1) return nullptr;
  for (const Entry& e : entries) {
    if (e.letter == OPT[0]) return &e;
  }
  return nullptr;
}

// letter + PROMPT + label at (row, col) in the current colour.
void SayMenuEntry(Session& s, int row, int col, char letter, std::string_view label);

// Every entry at its row and column; `label(entry)` gives the text shown.
template <typename Entry, typename Label>
void DrawMenuEntries(Session& s, std::span<const Entry> entries, Label label) {
  for (const Entry& e : entries) SayMenuEntry(s, e.row, e.col, e.letter, label(e));
}

// The loop of a letter menu, until Q: `title` in the frame (MENUT) and
// every entry as `label(entry)` gives it, the letter prompt whose quit line
// names `back`, the chosen entry marked where it stands, then, with SCNID
// the entered one plus the letter, `allowed(entry)` and, when it is true,
// the entry's function. `allowed` says on the message line why not (it may
// ask for a password first). Returns with SCNID as it was on entry.
template <typename Entry, typename Label, typename Allowed>
void RunLetterMenu(Session& s, std::string_view title, std::string_view back,
                   std::span<const Entry> entries, Label label, Allowed allowed) {
  const std::string entered = s.SCNID;
  const std::string mask = MenuMask(entries);
  for (;;) {
    s.SCNID = entered;
    MENUT(s, title);
    DrawMenuEntries(s, entries, label);
    LetterPrompt(s, s.OPT, mask, back);
    if (s.OPT == "Q") break;
    const Entry* e = FindByLetter(entries, s.OPT);
    if (e == nullptr) continue;
    ShowChoice(s, e->letter, e->row, e->col);
    s.SCNID = entered + s.OPT;
    if (allowed(*e)) e->run(s);
  }
  s.SCNID = entered;
}

// `label` with its first `placeholder` replaced by `word`: a menu label names
// the ledger's own words ("CHK_ID", "TASKID") by placeholder.
std::string FillPlaceholder(std::string_view label, std::string_view placeholder,
                            std::string_view word);

}  // namespace kav
