// The help screen: F1 shows the text of the current screen id, framed, over
// the whole screen, and puts the screen back when a key is pressed. Texts are
// looked for in each folder of Session::text_dirs in turn.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/session.h"

namespace kav {

// Shows "HELP\" + SCNID + ".HLP", waits for a key (consumed) and restores the
// screen and cursor. Without a help file nothing changes and nothing waits.
// CALL_PRG "HELP" returns at once (no help on the help screen).
void HELP(Session& s, std::string_view CALL_PRG, int LINE_NUM, std::string_view INPUT_VAR);

// Shows the named text file (the name may end with a zero byte; "\" separates
// folders) inside a frame over the whole screen: up to 2000 bytes, codes 32
// to 127 shown, a carriage return ending a line, every other byte skipped,
// and " Press any key to continue " on the bottom border. Writes status code
// 0 (shown) or 1 (not found) into the first of two bytes of STATUS. Neither
// waits nor saves the screen; the cursor is left where it was.
void GETHELP(Session& s, std::string& FILE_NAME, std::string& STATUS);

// The first of Session::text_dirs holding `name` ("\" as separator, any case).
std::optional<std::filesystem::path> FindText(const Session& s, std::string_view name);

}  // namespace kav
