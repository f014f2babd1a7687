// A password asked on the controlling terminal without echo, for a program
// that runs from the command line: the prompt and the answer go through
// /dev/tty, so standard input and output stay free for data. The terminal
// is given back as it was, also when the program is interrupted while it
// waits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kav {

// Writes `prompt` on the terminal, reads one line with echo off and returns
// it without its line end; nullopt when there is no terminal to ask on.
std::optional<std::string> AskPasswordOnTerminal(std::string_view prompt);

}  // namespace kav
