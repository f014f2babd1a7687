// The printer list "PRINTERS" from the extended options: choosing the printer
// from a paged list, and keeping the list — a description and eleven control
// strings per printer, each edited as up to 15 decimal byte codes — with a
// test print of a record's strings through the spool.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav {

// The most codes a control string holds, one entry field each.
inline constexpr int kControlCodes = 15;

// "PRINTER MENU": up to 11 printers on the first page (A to K), 10 on later
// ones (B to K after "(PREV)"), "(NEXT)" as L while more follow; paging moves
// 10 records from the page's first. A chosen printer becomes PRTTYPE (its
// record number minus 1, stored in ENVPRT) and its control strings are
// loaded into PBLK ... PDOLLAR. Q returns.
void SPRINT(Session& s);

// "PRINTER MODIFICATIONS": Add, Change, Enquire and Test a printer record by
// its number. A record added stays in the list even when its editing is
// abandoned. Refuses Add and Change while the list cannot be written.
void MPRINT(Session& s);

// True when PN is a printer of the list, whose name is then shown at row 7,
// column 33 with `printers` on its record; otherwise "Invalid printer number".
bool VPRTNUM(Session& s, Table& printers, int PN);

// Shows the control string in field XFIELD of the current record as codes
// ("999") on row LIN, code i at column 13 + 4 * i.
void DPLINE(Session& s, const Table& printers, int LIN, std::string_view XFIELD);

// Edits that control string as fifteen code fields on row LIN and stores the
// result (RebuildControlString) in the field. Esc leaves the field as it was,
// shows it again and sets XFIN.
void EPLINE(Session& s, Table& printers, int LIN, std::string_view XFIELD, bool& XFIN);

// The rule of the code fields: the first blank field ends the string and
// every later one is blanked; a field is read as a number, below 0 taken as
// 0, above 255 as 255, text that is no number as 0. Each field is rewritten
// as its three digits; returns the characters of the codes.
std::string RebuildControlString(std::vector<std::string>& fields);

// Prints a test line of colours, one of bold, compressed and expanded print
// and one of the money symbol, with the current record's control strings;
// the chosen printer's strings stay as they are. Says "Printer not online or
// not connected" and prints nothing when the spool cannot be written.
void PRTTEST(Session& s, const Table& printers);

}  // namespace kav
