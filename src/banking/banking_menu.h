// The banking menu (main menu K): the bank list, cheque books, the cheque and
// deposit registers, bank reconciliation and the import of bank statements,
// one declarative table of entries A to I. A to H are each governed by their
// own position of the access string; I, which marks items presented as the
// reconciliation does, by the reconciliation's (G).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/session.h"

namespace kav {

// The access-string position of letter A; B is the next, and so on to H.
inline constexpr int kBankingMenuAccessOffset = 24;

struct BankingMenuEntry {
  char letter;
  int row;
  int col;
  std::string_view label;  // "CHK_ID" in it stands for the word for cheques
  void (*run)(Session&);   // the function the letter runs
  char access;             // the letter whose access position governs it
};

// The entries A to I in letter order.
std::span<const BankingMenuEntry> BankingMenuEntries();

// The entry's label as shown, with CHK_ID filled in.
std::string BankingMenuLabel(const Session& s, const BankingMenuEntry& entry);

// Runs the menu until Q: each letter is checked against the access string
// (positions 24 to 31, the position of its access letter) and runs with
// SCNID extended by the letter. Returns
// with SCNID as it was on entry.
void BANKINFO(Session& s);

}  // namespace kav
