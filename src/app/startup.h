// The start-up of the ledger program, in its order: the introduction, the
// product constants, the data directory, the session settings with the
// settings table, the session date, the ledger's file names, the system
// record (a new ledger when there is none), the log-in, the main menu, the end.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "shell/session.h"

namespace kav {

// The folder a session is built on for USEPATH: USEPATH itself, or the
// current directory when it is "".
std::filesystem::path DataDirOf(const std::string& USEPATH);

// Runs the whole session on `s`, which must be built on DataDirOf(RSTRING or
// ""). RSTRING is the command line's one optional argument, the data
// directory, kept as typed in USEPATH. Never returns: every end throws
// EndOfProgram (TERMINATE, or an end that carries its one line).
[[noreturn]] void KAV(Session& s, const std::optional<std::string>& RSTRING);

// Shows the introduction text "KAV.INT" and waits for a key; returns at once
// when there is no such text.
void INTRO(Session& s);
// The product constants and the date style "DD/MM/YY".
void SETVER(Session& s);
// The session settings and public variables, ACCFMT, ENVIRN, TASKDATE as
// today in the date style, then the colour NORMAL and a clear screen.
void INITIAL(Session& s);

}  // namespace kav
