// The general-ledger reports menu (main menu D): ten printed reports, one
// declarative table of entries A to J, each governed by its own position of
// the access string (13 for A to 22 for J).
#pragma once

#include <span>
#include <string_view>

#include "shell/session.h"

namespace kav {

// The access-string position of letter A; B is the next, and so on to J.
inline constexpr int kReportMenuAccessOffset = 13;

struct ReportMenuEntry {
  char letter;
  int row;
  int col;
  std::string_view label;
  void (*run)(Session&);  // the report the letter prints
};

// The entries A to J in letter order.
std::span<const ReportMenuEntry> ReportMenuEntries();

// Runs the menu until Q: each letter is checked against the access string
// and runs with SCNID extended by the letter. Returns with SCNID as it was.
void GLREPORT(Session& s);

}  // namespace kav
