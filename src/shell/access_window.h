// Where the session date stands against the ledger's current period, shown
// each time a menu is drawn, and the access letter of a chosen menu entry.
#pragma once

#include <string>

#include "shell/session.h"

namespace kav {

// Shown, and the session made read-only, when the data directory or its
// system table cannot be written.
inline constexpr const char* kReadOnlyDataMessage =
    "Data directory is read-only - read access only";

// Classifies the session date against the system record's current period
// (SYSUPDATE + 1 to SYSLPDATE): sets CURPERIOD, READONLY, EOPOK and WINDOW,
// shows the warning of a date outside the current period on the message line
// and WINDOW on row 24 in INFO. A data directory that cannot be written makes
// the session read-only as well (no end of period) with kReadOnlyDataMessage.
void ACCESSWIND(Session& s);

// ACTION becomes the character of ACCESS at position (OPT - "A" + OFFSET),
// lowered to "R" while READONLY. A blank there (or a position outside the
// string) shows "No access allowed" and sets OPT to " ", so nothing runs.
void GETACTION(Session& s, std::string& OPT, std::string& ACTION, int OFFSET);

// GETACTION for an entry governed by ACCESS position POSITION (1-based)
// whatever its letter in OPT. True unless OPT was set to " ".
bool ActionAtPosition(Session& s, std::string& OPT, std::string& ACTION, int POSITION);

}  // namespace kav
