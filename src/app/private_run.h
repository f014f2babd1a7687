// A command-line program's run in a child process with a private work
// folder: the parent makes the folder, waits, and removes it however the
// child ended (killed or not), so no work file outlives the run. A stop
// (SIGTERM, SIGHUP) asked of the parent is passed on to the child, and a
// parent killed outright takes the child with it; the terminal's interrupt
// reaches the child itself. The child ignores SIGPIPE,
// so that an output closed by its reader is an error of the write, which
// the program ends on quietly with kClosedOutputStatus.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace kav {

// The status of a run whose standard output was closed before it was all
// written (128 + SIGPIPE, as a tool stopped by the signal).
inline constexpr int kClosedOutputStatus = 141;

// Runs `run(work_folder)` in a child and returns its exit status;
// kClosedOutputStatus when the child was stopped by SIGPIPE all the same; 1,
// after a line "`program`: ..." on the error stream, when the folder or the
// child cannot be made or the child was stopped by another signal.
int RunWithPrivateFolder(std::string_view program,
                         const std::function<int(const std::filesystem::path&)>& run);

}  // namespace kav
