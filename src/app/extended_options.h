// The extended options menu of main-menu letter L: the session date and its
// style, the printer and the printer list, and, behind the manager password,
// the screen currency symbol, the company name, the manager menu and the
// repair menu. One declarative table of entries; the printer screens are in
// printer_list.h.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/session.h"

namespace kav {

struct ExtendedOption {
  char letter;
  int row;
  int col;
  std::string_view label;  // "TASKID" in it stands for the product's id
  void (*run)(Session&);
  bool manager_only;       // asks for the manager password first
};

// The entries A to H in letter order.
std::span<const ExtendedOption> ExtendedOptions();

// The entry's label as shown, with TASKID filled in ("Change KAV Date").
std::string ExtendedOptionLabel(const Session& s, const ExtendedOption& option);

// The menu loop "EXTENDED OPTIONS MENU": SCNID as entered plus the letter
// while a function runs, restored on leaving. E to H run only after the
// manager password ("Invalid password" otherwise, nothing run). Q returns.
void KAVEXTOP(Session& s);

// "DATE FORMAT SELECTION MENU": A "DD/MM/YY", B "MM/DD/YY". Switching the
// style rewrites TASKDATE with its day and month exchanged, so the date
// itself stays; choosing the style in force changes nothing. The style is
// stored in ENVBRIT on leaving (when the settings table has a record).
void DATEFMT(Session& s);

// Edits the company name on row 20 (Esc keeps the old one) and stores it in
// ENVCONAME; COMNAME and TITLE become the name, so the screens that follow
// show it under their titles until the next log-in.
void CHGCNAME(Session& s);

}  // namespace kav
