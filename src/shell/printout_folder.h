// Where print jobs go. The printer spools into the folder "PRINTOUT" of the
// data directory; a ledger in a directory that cannot be written still
// prints, into the user's own folder for that ledger,
// ~/.local/share/kav/PRINTOUT/<name of the data directory>, made when needed
// and kept for that user alone (mode 0700).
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
// written. The user's folder is made first, mode 0700, with any folder
// missing above it made 0700 too; one left open to others is made 0700.
// ISPRINTER's test; a running job keeps its folder.
bool ChoosePrintoutFolder(Session& s);

// Makes `folder` as the user's own printout folder is made: mode 0700,
// with any folder missing above it made 0700 too.
void MakePrivateFolder(const std::filesystem::path& folder);

// `path` as the message line shows it: the home folder written "~".
std::string ShownPath(const std::filesystem::path& path);

// The message-line text naming the last job, at most 79 characters:
// "Printed to PRINTOUT\KAV00012 - F8 to view" in the data directory,
// "Printed to " and the path of its readable copy (the home folder written
// "~") in the user's folder, the F8 hint kept where it fits ("Printed to
// KAV00012 in your own printout folder - F8 to view" where the path does
// not). When the print command refused the
// job, "Not printed: " and why, then "; kept as " and the job where it fits
// ("; kept, F8 to view" where it does not); a reason too long for the line
// is cut at its end. Empty before the first job.
std::string PrintoutNotice(const Session& s);

}  // namespace kav
