// Where print jobs go. The printer spools into the folder "PRINTOUT" of the
// data directory; a ledger in a directory that cannot be written still
// prints, into the user's own folder for that ledger,
// ~/.local/share/kav/PRINTOUT/<name of the data directory>, made when needed.
#pragma once

#include <filesystem>
#include <string>

#include "shell/session.h"

namespace kav {

// The user's own printout folder of this data directory; empty when the
// session has no user_printout_root.
std::filesystem::path UserPrintoutFolder(const Session& s);

// Points the printer at the folder its next job belongs in (the data
// directory's "PRINTOUT" while the directory can be written and the session
// keeps its work files there, else the user's folder) and tells whether that
// folder can be written. ISPRINTER's test; a running job keeps its folder.
bool ChoosePrintoutFolder(Session& s);

// True while jobs go to the user's folder rather than the data directory's.
bool PrintingToUserFolder(const Session& s);

// The message-line text naming where the last job went, "Printed to " and
// its readable copy, the home folder written "~"; empty when jobs go to the
// data directory or nothing has been printed.
std::string PrintoutNotice(const Session& s);

}  // namespace kav
