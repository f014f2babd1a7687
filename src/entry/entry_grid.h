// The line grid every entry screen shares: the lines of one reference, held
// in the work table TEMPTRN, shown nine at a time on rows 10 to 18 and edited
// in place. A command mode picks an option (Add, Change, Delete, Enquire,
// Next, Prev, Quit); a line-edit mode edits one line after another until Esc.
// Amounts are shown unsigned with a D/C column and stored signed (debit +).
#pragma once

#include <string_view>

#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"
#include "shell/session.h"

namespace kav {

// Runs the grid on `TEMPTRN` until the user quits; `chart` (ACCFILE by
// account number) checks the accounts typed. Record FIRSTREC of TEMPTRN is
// line 1 (2 on deposits and cheques, whose record 1 is the bank line edited
// by the caller). New lines get REF, BATCHID, XTRNTYPE, and XNARR2 as the
// narration 2 first offered. TOTALAMT follows every saved or deleted line;
// CHANGED is set when a line is saved or deleted. With ZEROQUIT, quitting
// with a total that is not zero asks "Abort current screen" first. The caller
// has drawn rows 5 to 7 and "Total Amount:" at 6, 53.
void BLDTRN(Session& s, Table& TEMPTRN, Table& chart, std::string_view RETSCN, int FIRSTREC,
            std::string_view REF, Money& TOTALAMT, int BATCHID, bool ZEROQUIT,
            std::string_view XTRNTYPE, std::string_view XNARR2, bool& CHANGED);

}  // namespace kav
