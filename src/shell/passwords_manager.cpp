#include "shell/passwords_manager.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ledger/system_record.h"
#include "platform/terminal/keys.h"
#include "platform/values/strval.h"
#include "shell/audited_change.h"
#include "shell/console_io.h"
#include "shell/delete_ledger.h"
#include "shell/frame.h"
#include "shell/password_hash.h"
#include "shell/passwords.h"
#include "shell/prompts.h"
#include "shell/screen_rows.h"
#include "shell/system_table.h"

namespace kav {
namespace {

constexpr char kMaskChar = '\xFE';
const std::string kEightMasks(kPasswordLength, kMaskChar);
const std::string kBlankPassword(kPasswordLength, ' ');
// What a password field holds while a set password is left alone: eight
// characters no key can type, shown as eight masks.
const std::string kUntouched(kPasswordLength, '\x01');
// The "!" template upper-cases letters, as in Clipper pictures, so a password set here has the
// same form as one typed in GETPW.
constexpr std::string_view kPasswordPicture = "!!!!!!!!";

// The 31 access positions: the label ("%" stands for CHK_ID) and where the
// label and the access character go.
struct AccessPosition {
  std::string_view label;
  int row;
  int label_col;
  int char_col;
};

// The order is part of the stored data: entry i edits character i of PASACCESSA, so "Journals",
// the fifth entry, owns the fifth character. Moving or inserting an entry would shift the rights
// already stored for users.
constexpr std::array<AccessPosition, 31> kAccessPositions = {{
    {"Heading Codes", 7, 1, 26},
    {"Reporting Levels", 8, 1, 26},
    {"Account Modifications", 9, 1, 26},
    {"GL Reports Menu", 10, 1, 26},
    {"Journals", 11, 1, 26},
    {"Bank Deposits", 12, 1, 26},
    {"% Requisitions", 13, 1, 26},
    {"Petty Cash Requisitions", 14, 1, 26},
    {"Post Transactions", 15, 1, 26},
    {"End of Period Processing", 16, 1, 26},
    {"Banking Menu", 17, 1, 26},
    {"Extended Options", 18, 1, 26},
    {"Print Chart of Accounts", 7, 28, 52},
    {"Print Batch Report", 8, 28, 52},
    {"Prt Batch Status Report", 9, 28, 52},
    {"Prt Summary Level Trans", 10, 28, 52},
    {"Prt Heading Level Trans", 11, 28, 52},
    {"Prt Account Level Trans", 12, 28, 52},
    {"Prt Detail Level Trans", 13, 28, 52},
    {"Prt Account Scan Report", 14, 28, 52},
    {"Print Trial Balance", 15, 28, 52},
    {"Profit & Loss Report", 16, 28, 52},
    {"Spare", 17, 28, 52},
    {"Update list of Banks", 18, 28, 52},
    {"Update % Numbers", 7, 54, 78},
    {"Print Unused %s", 8, 54, 78},
    {"Print Used %s", 9, 54, 78},
    {"Sum Bank Reconciliation", 10, 54, 78},
    {"Detail Bank Reconcil.", 11, 54, 78},
    {"Prepare Bank Reconcil.", 12, 54, 78},
    {"Print Deposits Report", 13, 54, 78},
}};

// Each "%" is replaced by the whole CHK_ID: with "Cheque", "Update % Numbers" becomes "Update
// Cheque Numbers".
std::string Label(const Session& s, std::string_view label) {
  std::string out;
  for (char c : label) {
    if (c == '%') {
      out += s.CHK_ID;
    } else {
      out += c;
    }
  }
  return out;
}

bool IsAccessChar(std::string_view c) { return c == "W" || c == "R" || c == " "; }

// Reads one password field at (row, col) over `value`, shown masked. Returns
// false when the read ended with Esc.
bool ReadPassword(Session& s, int row, int col, std::string& value,
                  std::function<bool()> valid = nullptr) {
  Form form = NewForm(s);
  FormField& field = form.Get(row, col, value, kPasswordPicture).Masked(kMaskChar);
  // The check is optional: CHGMANPW validates inside the read, while EditSlot passes none and
  // tests the value afterwards in its own loop.
  if (valid) field.Valid(std::move(valid));
  form.Read();
  return form.last_key() != kKeyEsc;
}

// Reads one slot's password until it is blank, untouched or acceptable, and
// writes what changed. `recno` is the slot's record in `pas`.
void EditSlot(Session& s, Table& pas, uint32_t recno, int row, const std::string& manager_hash) {
  pas.Goto(recno);
  const bool was_set = !IsBlankPassword(pas.Str("PASSWORD"));
  std::string value = was_set ? kUntouched : kBlankPassword;
  for (;;) {
    const bool entered = ReadPassword(s, row, 20, value);
    ClearLineRow(s, kMessageRow);
    if (!entered) break;  // Esc keeps the slot as it was
    if (value == kUntouched) break;
    if (IsBlankPassword(value)) {
      if (was_set) {
        RecordedWrite(s, "password of slot " + std::to_string(recno) + " cleared", [&] {
          pas.Goto(recno);
          pas.SetStr("PASSWORD", "");
        });
      }
      break;
    }
    if (PasswordMatches(manager_hash, value)) {
      ERRLST(s, "Cannot reuse manager password");
      continue;
    }
    if (FindPasswordSlot(pas, value, recno) != 0) {
      ERRLST(s, "Duplicate password");
      continue;
    }
    RecordedWrite(s, "password of slot " + std::to_string(recno) + " set", [&] {
      pas.Goto(recno);
      pas.SetStr("PASSWORD", ENCRIPT(value));
    });
    break;
  }
  WipePassword(value);
  pas.Goto(recno);
  s.screen.SetColour(s.INFO);
  s.screen.Say(row, 20, IsBlankPassword(pas.Str("PASSWORD")) ? kBlankPassword : kEightMasks);
  s.screen.SetColour(s.NORMAL);
}

}  // namespace

void MANAGER(Session& s) {
  static constexpr std::array<std::string_view, 4> kEntries = {
      "Change Manager Password", "Change User Passwords", "Change Password access",
      "Delete Ledger"};
  const std::string saved = s.SCNID;
  for (;;) {
    s.SCNID = saved;
    MENUT(s, "MANAGER MENU");
    for (size_t i = 0; i < kEntries.size(); ++i) {
      std::string entry(1, static_cast<char>('A' + i));
      entry.append(s.PROMPT).append(kEntries[i]);
      // The four entries fall on rows 8, 10, 12 and 14, lettered A to D in the order the dispatch
      // below expects.
      s.screen.Say(8 + 2 * static_cast<int>(i), 26, entry);
    }
    std::string op;
    GETOP(s, op, "ABCDQ", 8, "EXTENDED OPTIONS");
    if (op == "Q") break;
    ClearBoxRow(s, 20);
    ClearBoxRow(s, kQuitRow);
    // Built from `saved` on every pass, so the letters of successive choices do not pile up in
    // SCNID.
    s.SCNID = saved + op;
    Table system = OPENSYS(s);
    if (op == "A") {
      CHGMANPW(s, system);
    } else if (op == "B") {
      PASSWORD(s, kManagerChanging);
    } else if (op == "C") {
      PASSACC(s, kManagerChanging);
    } else if (op == "D") {
      DELEDGER(s);
    }
  }
  s.SCNID = saved;
}

void PASSWORD(Session& s, std::string_view RETSCN) {
  MENUT(s, std::string(RETSCN) + " PASSWORDS");
  std::string manager_hash;
  {
    // Only the hash is needed for the edits below, so this table stays open just for the block.
    Table system = Table::Open(s.dir, s.files.SYSFILE);
    if (LocateSystemRecord(system, s.PROJID)) manager_hash = system.Str("SYSMANPW");
  }
  Table pas = OpenPasswordTable(s);
  std::vector<uint32_t> slots;
  // The record numbers are collected instead of being assumed to run from 1 to 10; slot n on the
  // screen is the n-th record met from the top.
  for (pas.GoTop(); !pas.Eof() && slots.size() < kPasswordSlots; pas.Skip()) {
    slots.push_back(pas.RecNo());
  }
  // A new table has no slots yet; a damaged one keeps the slots it has.
  while (slots.size() < kPasswordSlots) {
    pas.AppendBlank();
    slots.push_back(pas.RecNo());
  }
  for (int slot = 1; slot <= kPasswordSlots; ++slot) {
    // Slots 1 to 10 take rows 7 to 16.
    s.screen.Say(6 + slot, 2, "Enter password " + STR(slot, 2));
    EditSlot(s, pas, slots[slot - 1], 6 + slot, manager_hash);
  }
}

void PASSACC(Session& s, std::string_view RETSCN) {
  Table pas = OpenPasswordTable(s);
  bool redraw = true;
  for (;;) {
    // The screen is drawn on entry and again after PASACCES has replaced it; a rejected password
    // leaves it standing.
    if (redraw) {
      MENUT(s, std::string(RETSCN) + " PASSWORD ACCESS");
      s.screen.Say(10, 20, "Enter password ");
      redraw = false;
    }
    ESCQUIT(s);
    std::string entry = kBlankPassword;
    if (!ReadPassword(s, 10, 35, entry)) {
      const bool quit = GETYN(s, "Do you wish to Quit");
      // Esc at the question itself also quits, whatever GETYN returned.
      if (quit || s.keyboard.last_key() == kKeyEsc) break;
      entry = kBlankPassword;
    }
    ClearLineRow(s, kMessageRow);
    const uint32_t slot = FindPasswordSlot(pas, entry);
    WipePassword(entry);
    if (slot == 0) {
      ERRLST(s, "Not a password");
    } else {
      PASACCES(s, pas, slot, RETSCN);
      redraw = true;
    }
  }
}

void PASACCES(Session& s, Table& pas, uint32_t PNUMBER, std::string_view RETSCN) {
  pas.Goto(PNUMBER);
  MENUT(s, std::string(RETSCN) + "  PASSWORDS:  ENTERING ACCESS");
  for (const AccessPosition& p : kAccessPositions) {
    s.screen.Say(p.row, p.label_col, Label(s, p.label));
  }
  s.screen.Say(21, 10, R"("W" - Write access,"R" - Read/Enquire access, " " - No access)");
  s.screen.SetColour(s.INFO);
  if (!IsBlankPassword(pas.Str("PASSWORD"))) s.screen.Say(6, 10, kEightMasks);
  const std::string current = pas.Str("PASACCESSA");
  auto char_at = [&current](size_t i) {
    return std::string(1, i < current.size() ? current[i] : ' ');
  };
  for (size_t i = 0; i < kAccessPositions.size(); ++i) {
    s.screen.Say(kAccessPositions[i].row, kAccessPositions[i].char_col, char_at(i));
  }
  std::string access;
  for (size_t i = 0; i < kAccessPositions.size(); ++i) {
    std::string c = char_at(i);
    if (!IsAccessChar(c)) c = " ";
    Form form = NewForm(s);
    form.Get(kAccessPositions[i].row, kAccessPositions[i].char_col, c, "!").Valid([&c] {
      return IsAccessChar(c);
    });
    form.Read();
    access += c;
  }
  pas.Goto(PNUMBER);
  // The access string alone is recorded, never the slot's password.
  AuditedWrite(s, pas, "password slot " + std::to_string(PNUMBER),
               [&] { pas.SetStr("PASACCESSA", access); }, {"PASSWORD"});
  if (s.PWORD != 0 && PNUMBER == s.PWORD) s.ACCESS = pas.Str("PASACCESSA");
  s.screen.SetColour(s.NORMAL);
}

void CHGMANPW(Session& s, Table& system) {
  std::string value = IsBlankPassword(system.Str("SYSMANPW")) ? kBlankPassword : kUntouched;
  Table pas = OpenPasswordTable(s);
  const std::string prompt = "Enter new Manager Password";
  s.screen.Say(20, 20, prompt);
  const bool entered = ReadPassword(s, 20, 20 + static_cast<int>(prompt.size()) + 1, value,
                                    [&] { return value == kUntouched || VMANPW(s, pas, value); });
  if (entered && value != kUntouched) {
    RecordedWrite(s, "manager password changed",
                  [&] { system.SetStr("SYSMANPW", ENCRIPT(value)); });
  }
  WipePassword(value);
}

bool VMANPW(Session& s, Table& pas, std::string_view XPW) {
  // Unlike a user slot, the manager password therefore cannot be cleared by blanking the field.
  if (IsBlankPassword(XPW)) return false;
  if (FindPasswordSlot(pas, XPW) != 0) {
    ERRLST(s, "Manager password cannot be the same as normal password");
    return false;
  }
  return true;
}

}  // namespace kav
