// Work files of reports and entry screens: tables and index files made under
// fixed names in the data directory ("TEMP", "TEMPTRN", ...) and erased by the
// procedure that made them when it ends.
#pragma once

#include <string>
#include <string_view>

#include "shell/session.h"

namespace kav {

// Erases the work file `name` ("temptrn.dbf", "temp.ntx") in the session's
// folder of work files (s.work_dir, normally the data directory), whatever the case of its name on disk; ".ntx" names the
// index file of this system (".IDX"). A missing file is not an error and
// nothing is reported. Only a bare file name is taken: a name with a folder
// in it erases nothing, so no work-file name can reach outside the directory.
void DELFILE(Session& s, std::string_view name);

// The name to give a table of the data directory for a work file of its own
// (an index such as "TEMP"): `name` itself, or its full path in s.work_dir
// while work files live elsewhere.
std::string WorkFileName(const Session& s, std::string_view name);

}  // namespace kav
