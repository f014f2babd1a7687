// The way from the spool to paper: a command line such as "lp -d office",
// run once per finished print job with the job's bytes on its standard input.
//
// The command runs without a shell: its words are split at blanks, with no
// quoting, no expansion and no redirection, and the first word is looked for
// on PATH. Nothing of a job's name or content ever reaches its arguments. Its
// standard output goes nowhere and its standard error is read as it comes,
// its first 4 KiB kept only to say why it failed and the rest dropped, so
// neither can draw over the screen or fill a disk.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/refusal.h"

namespace kav {

// How long a job's command has, from its start, to take all of the job and
// end: a printer that hangs, or a command that never reads, is given up on
// rather than freezing the program.
inline constexpr std::chrono::milliseconds kPrintCommandTimeLimit = std::chrono::seconds(30);

// The words of `command`, split at blanks (runs of blanks and tabs count as
// one); empty for a command of blanks only.
std::vector<std::string> PrintCommandWords(std::string_view command);

// Runs `command` with `bytes` on its standard input and waits for it to end.
// Accepted when it exits with status 0. Refused, with one line naming the
// command's first word, when it cannot be started, exits with another status
// (the first line it wrote to its standard error, when there is one) or is
// ended by a signal; a command that stops reading early is not written to any
// further. A command of blanks only is refused too. One that has not taken
// all its input and ended within `limit` is killed, with everything in its
// process group, and refused with "lp did not finish within 30 s" (its first
// word, the limit).
Refusal PipeToPrintCommand(std::string_view command, std::string_view bytes,
                               std::chrono::milliseconds limit = kPrintCommandTimeLimit);

// The same with the bytes of `file`, read a block at a time rather than held
// whole. Refused, naming the file, when it cannot be opened.
Refusal PipeFileToPrintCommand(std::string_view command, const std::filesystem::path& file,
                                   std::chrono::milliseconds limit = kPrintCommandTimeLimit);

}  // namespace kav
