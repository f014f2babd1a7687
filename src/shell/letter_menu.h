// What the letter menus share: each is a table of entries with a letter, a
// row, a column and a label, drawn as letter, PROMPT and label, and a chosen
// letter is looked up in the table. The entry types differ in what they run.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/session.h"

namespace kav {

// The letters of `entries` in table order, then "Q": the mask GETOP and
// GETOPD accept.
template <typename Entry>
std::string MenuMask(std::span<const Entry> entries) {
  std::string mask;
  for (const Entry& e : entries) mask.push_back(e.letter);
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

// `label` with its first `placeholder` replaced by `word`: a menu label names
// the ledger's own words ("CHK_ID", "TASKID") by placeholder.
std::string FillPlaceholder(std::string_view label, std::string_view placeholder,
                            std::string_view word);

}  // namespace kav
