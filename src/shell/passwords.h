// Log-in by password: the masked password read on row 20, the check against
// the manager's and the ten users' stored hashes, and the start-up log-in
// that fixes ACCESS. Users have no names: a user is the slot whose password
// was typed. The manager screens are in passwords_manager.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav {

// The number of user slots of the password table.
inline constexpr int kPasswordSlots = 10;
// The manager's access string: every function with write access.
inline const std::string kManagerAccess(34, 'W');

// Opens the ledger's password table (PASFILE) in record order.
Table OpenPasswordTable(Session& s);
// The record number of the first slot from the top whose password is set and
// is `typed` (skipping record `except`); 0 when none is. Unused slots never
// match.
uint32_t FindPasswordSlot(Table& pas, std::string_view typed, uint32_t except = 0);

// Who a typed password is: the manager (tested first, so that an equal user
// password never wins), the user of a slot, or nobody.
struct PasswordCheck {
  char REQ_ACT = ' ';  // "M", "P" or " "
  uint32_t slot = 0;   // the user's slot for "P"
};
// Checks `typed` (padded to eight) against the manager's hash of `system`,
// which is on the ledger's record, then against the slots of `pas`.
PasswordCheck CheckPassword(const Table& system, Table& pas, std::string_view typed);

// The access string of a log-in: 34 "W" for the manager, the slot's
// PASACCESSA for a user, 34 blanks when the slot cannot be read.
std::string AccessOf(Session& s, const PasswordCheck& who);

// After a log-in: TITLE, the calendar and CURPERIOD (the period of the
// session date) from the ledger's record; a date outside the calendar shows
// "Warning Date outside Accounting Periods" and gives period 1.
void LoadLedger(Session& s, const Table& system);

// Reads a password on row 20 without showing it: up to eight characters of
// codes 33 to 126, upper-cased, each shown as a mask character from column
// 42; Backspace drops the last; Enter ends; every other key is ignored.
// PWORD receives the typed text padded to eight. Verify it, then wipe it
// (WipePassword): it is the password in the clear.
void GETPW(Session& s, std::string& PWORD);

// Asks for a password, at most three times, with `system` on the ledger's
// record. REQ_ACT becomes "M" (manager), "P" (user, whose slot goes to
// s.PWORD) or " " after three failures. On success loads TITLE, the
// calendar and CURPERIOD from the system record.
void GETPASSW(Session& s, const Table& system, std::string& REQ_ACT);

// The log-in of start-up: "PASSWORD ENTRY", GETPASSW, ACCESS set (34 "W" for
// the manager, the slot's access string for a user). Three failures: waits
// for a key and ends the program (TERMINATE). Closes every table it opened.
void GPWETC(Session& s);

}  // namespace kav
