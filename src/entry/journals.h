// Journal entry: the journal batch screen (type J) and its entry screen, which
// asks for a reference of up to six characters, loads its lines into TEMPTRN
// and hands them to the line grid; a changed entry that adds up to zero
// replaces the stored one. The reference screen is shared with petty cash.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "entry/batch_register.h"
#include "shell/session.h"

namespace kav {

// Main-menu function E: the batch screen "JOURNAL ENTRY BATCHES".
void JOURNAL(Session& s);

// The entry screen of open journal batch BATCHID; DAT is its date as text.
void JOUENTRY(Session& s, BatchTables& t, int BATCHID, const std::string& DAT);

// Validation of a journal or petty-cash reference typed for batch BATCHID:
// false with "Invalid format reference" for a blank reference, "000000" or a
// character outside VALCHAR, and with "Enquire only, cannot create" for a new
// reference without write access. Otherwise (and for the refusal of a new
// one) TEMPTRN holds the reference's lines, open in `work`.
bool VTRNREF(Session& s, Table& lines, int BATCHID, std::string_view TMPREF,
             std::optional<Table>& work);

// What sets the journal and petty-cash entry screens apart.
struct ReferenceScreen {
  std::string title;  // "JOURNAL ENTRY"
  std::string label;  // shown at row 7, label_col
  int label_col = 2;
  int field_col = 13;    // the reference field on row 7
  int width = 6;         // characters typed
  std::string prefix;    // put before what is typed: "PC" for vouchers
  std::string RETSCN;    // the grid's quit text
  std::string XTRNTYPE;  // the batch type letter written into lines
};

// The reference loop of JOUENTRY and PETENTRY on batch BATCHID dated DAT.
void RunReferenceScreen(Session& s, BatchTables& t, int BATCHID, const std::string& DAT,
                        const ReferenceScreen& screen);

}  // namespace kav
