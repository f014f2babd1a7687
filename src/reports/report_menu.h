// The general-ledger reports menu (main menu D): ten printed reports, one
// row each (shell/report_row.h): the letter, its place and label, the access
// position that governs it (13 for A to 22 for J), the screen, and the names
// kav-report prints it by with the options that fill its form.
#pragma once

#include <span>

#include "shell/report_row.h"
#include "shell/session.h"

namespace kav {

// The rows in the order kav-report lists their commands; each is drawn at
// its own row and column.
std::span<const ReportRow> ReportMenuEntries();

// Runs the menu until Q: each letter is checked against its row's access
// position and runs with SCNID extended by the letter. Returns with SCNID as
// it was.
void GLREPORT(Session& s);

}  // namespace kav
