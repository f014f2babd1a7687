// A command-line program's run in a child process with a private work
// folder: the parent makes the folder, waits, and removes it however the
// child ended (killed or not), so no work file outlives the run. A stop
// (SIGTERM, SIGHUP) asked of the parent is passed on to the child; the
// terminal's interrupt reaches the child itself.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace kav {

// Runs `run(work_folder)` in a child and returns its exit status; 1, after a
// line "`program`: ..." on the error stream, when the folder or the child
// cannot be made or the child was stopped by a signal.
int RunWithPrivateFolder(std::string_view program,
                         const std::function<int(const std::filesystem::path&)>& run);

}  // namespace kav
