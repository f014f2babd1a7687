// The manager's screens: the manager menu, the ten user passwords, the
// access string of each user and the manager password. A set password is
// shown as eight mask characters: leaving the field untouched keeps it,
// typing replaces it, a blank field frees the slot (its access string stays).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav {

// The titles callers pass as RETSCN.
inline constexpr std::string_view kNewLedgerEntering = "NEW LEDGER: ENTERING";
inline constexpr std::string_view kManagerChanging = "MANAGER: CHANGING";

// The manager menu: A manager password, B user passwords, C access rights,
// D delete the ledger; Q returns. Restores SCNID on leaving.
void MANAGER(Session& s);

// The ten user passwords, listed and changed in slot order. A changed
// password equal to the manager's ("Cannot reuse manager password") or to
// another slot's ("Duplicate password") is refused and read again. Appends
// the ten slots when the table has none.
void PASSWORD(Session& s, std::string_view RETSCN);

// Chooses a user by typing the password ("Not a password" when none has it)
// and edits that slot's access string, until Esc and a yes to quitting.
void PASSACC(Session& s, std::string_view RETSCN);

// The access editor of the slot at record PNUMBER of `pas`: the 31 positions
// are visited in order, each "W", "R" or blank; Esc keeps a position as it
// was. The string is written; when the slot is the logged-in user's, ACCESS
// changes at once.
void PASACCES(Session& s, Table& pas, uint32_t PNUMBER, std::string_view RETSCN);

// Changes the manager password of the record `system` is on. Esc, or leaving
// the field untouched, keeps the old one.
void CHGMANPW(Session& s, Table& system);

// True when XPW may be the manager password: not blank (refused silently) and
// no user's password ("Manager password cannot be the same as normal
// password").
bool VMANPW(Session& s, Table& pas, std::string_view XPW);

}  // namespace kav
