// The installation's settings: the settings table "ENVIRON" (date style,
// printer, page length, company, currency symbol, colours) and the printer
// list "PRINTERS", loaded once into the session's variables, and the screen
// that changes the screen currency symbol.
#pragma once

#include <string>
#include <string_view>

#include "shell/session.h"

namespace kav {

// Loads the first record of "ENVIRON" into BRIT, PRTTYPE, PAGELEN, COMNAME,
// SDOLLAR and the five colours (the monochrome ones when !ISCOLOR), derives
// GETCOL, loads the control strings of printer PRTTYPE + 1 of "PRINTERS"
// (all empty past the list) and sets the date style. Without "ENVIRON.DBF"
// the program ends at once with "Data files not found" (EndOfProgram).
void ENVIRN(Session& s);

// The control strings of printer PRTTYPE + 1 of "PRINTERS" into PBLK ...
// PDOLLAR, each without trailing blanks; all empty when there is no such
// printer (past the list, or a deleted record).
void LoadPrinterStrings(Session& s);

inline constexpr std::string_view kSettingsNotStored =
    "Data directory is read-only - kept for this session only";

// True when `table` (ENVIRON or PRINTERS) of the data directory can be
// written. Otherwise says so on the message line: the choice made then lasts
// for this session only, and nothing is written.
bool CanStoreSettings(Session& s, std::string_view table);

// GETCOL from NORMAL: "s,e,b" gives "e,e,0"; fewer than three parts give "0".
std::string GetColFromNormal(std::string_view NORMAL);

// The screen "EXTENDED OPTIONS CHANGE SCREEN CURRENCY SYMBOL": the symbol is
// chosen by its character code (0 to 255) and kept on "OK .. " yes, in
// ENVDOLLAR (when the table has a record) and SDOLLAR. Esc keeps the old one.
void CHGENV(Session& s);

}  // namespace kav
