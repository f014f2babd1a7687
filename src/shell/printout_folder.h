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

// The folder this session's jobs belong in: the data directory's "PRINTOUT"
// while the directory can be written and the session keeps its work files
// there, else the user's folder (empty when there is none).
std::filesystem::path PrintoutsFolder(const Session& s);

// Points the printer at PrintoutsFolder and tells whether that folder can be
// written. ISPRINTER's test; a running job keeps its folder.
bool ChoosePrintoutFolder(Session& s);

// `path` as the message line shows it: the home folder written "~".
std::string ShownPath(const std::filesystem::path& path);

// The message-line text naming the last job: "Printed to PRINTOUT\KAV00012 -
// F8 to view" in the data directory, "Printed to " and the path of its
// readable copy (the home folder written "~") in the user's folder, the F8
// hint kept where it fits. When the print command refused the job, the job's
// name, that it is kept, and why. Empty before the first job.
std::string PrintoutNotice(const Session& s);

}  // namespace kav
