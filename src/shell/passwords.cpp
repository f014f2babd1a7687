#include "shell/passwords.h"

#include "ledger/system_record.h"
#include "platform/terminal/keys.h"
#include "platform/values/text.h"
#include "shell/frame.h"
#include "shell/native_console.h"
#include "shell/password_hash.h"
#include "shell/screen_rows.h"
#include "shell/system_table.h"
#include "shell/terminate.h"

namespace kav {
namespace {

constexpr char kMaskChar = '\xFE';  // a small filled square
constexpr int kPasswordRow = 20;
constexpr int kMaskColumn = 41;  // the n-th character is masked at column 41 + n

}  // namespace

void LoadLedger(Session& s, const Table& system) {
  const SystemRecord rec = SystemRecord::Read(system);
  s.TITLE = TrimRight(rec.SYSTITLE);
  s.cal.MAXPERIODS = rec.SYSMAXPER;
  s.cal.FIRSTDATE = rec.SYSFIRSTPD;
  s.cal.PERSIZE = rec.SYSPERSIZE;
  s.cal.PERTYPE = rec.SYSPERTYPE;
  // WHATPER works from s.cal, so the calendar fields above must be filled first; a negative answer
  // means no period was found.
  s.CURPERIOD = WHATPER(s.cal, CTOD(s.TASKDATE, s.date_style));
  if (s.CURPERIOD < 0) {
    ERRLST(s, "Warning Date outside Accounting Periods");
    s.CURPERIOD = 1;
  }
}

PasswordCheck CheckPassword(const Table& system, Table& pas, std::string_view typed) {
  if (PasswordMatches(system.Str("SYSMANPW"), typed)) return {'M', 0};
  if (const uint32_t slot = FindPasswordSlot(pas, typed); slot != 0) return {'P', slot};
  return {};
}

std::string AccessOf(Session& s, const PasswordCheck& who) {
  if (who.REQ_ACT == 'M') return kManagerAccess;
  // Blanks are the starting answer, so an unknown letter, a slot beyond the table and a deleted
  // record all end without access.
  std::string access(34, ' ');
  if (who.REQ_ACT != 'P') return access;
  Table pas = OpenPasswordTable(s);
  if (who.slot != 0 && who.slot <= pas.RecCount()) {
    pas.Goto(who.slot);
    if (!pas.IsDeleted()) access = pas.Str("PASACCESSA");
  }
  return access;
}

Table OpenPasswordTable(Session& s) { return Table::Open(s.dir, s.files.PASFILE); }

uint32_t FindPasswordSlot(Table& pas, std::string_view typed, uint32_t except) {
  for (pas.GoTop(); !pas.Eof(); pas.Skip()) {
    // Record numbers start at 1, so the default `except` of 0 skips nothing.
    if (pas.RecNo() == except) continue;
    const std::string stored = pas.Str("PASSWORD");
    if (!IsBlankPassword(stored) && PasswordMatches(stored, typed)) return pas.RecNo();
  }
  return 0;
}

void GETPW(Session& s, std::string& PWORD) {
  CURSOROFF(s);
  s.screen.SetColour(s.INFO);
  std::string typed;
  for (;;) {
    const int key = s.keyboard.Inkey(true);
    if (key == kKeyEnter) break;
    if (key >= 33 && key <= 126 && typed.size() < static_cast<size_t>(kPasswordLength)) {
      const char c = static_cast<char>(key >= 'a' && key <= 'z' ? key - 32 : key);
      typed.push_back(c);
      // The character is already counted in typed.size(), so the first mask lands on column 42.
      s.screen.Say(kPasswordRow, kMaskColumn + static_cast<int>(typed.size()),
                   std::string(1, kMaskChar));
    } else if (key == kKeyBackspace && !typed.empty()) {
      // The mask is erased before the string shrinks, because the column comes from its length:
      // with three characters typed, column 44 is cleared.
      s.screen.Say(kPasswordRow, kMaskColumn + static_cast<int>(typed.size()), " ");
      typed.back() = ' ';
      typed.pop_back();
    }
  }
  WipePassword(PWORD);
  PWORD = PadPassword(typed);
  WipePassword(typed);
  s.screen.SetColour(s.NORMAL);
  CURSORON(s);
}

void GETPASSW(Session& s, const Table& system, std::string& REQ_ACT) {
  Table pas = OpenPasswordTable(s);
  REQ_ACT.assign(1, ' ');
  // Only a failure raises `attempt`, so the loop stops on a match or when the third failure makes
  // it 4.
  for (int attempt = 1; REQ_ACT == " " && attempt < 4;) {
    ClearBoxRow(s, kPasswordRow);
    s.screen.Say(kPasswordRow, 20, "Please enter password");
    std::string typed;
    GETPW(s, typed);
    ClearLineRow(s, kMessageRow);
    const PasswordCheck who = CheckPassword(system, pas, typed);
    if (who.REQ_ACT != ' ') {
      REQ_ACT.assign(1, who.REQ_ACT);
      // The manager gets 0 here, which is no user's slot; PASACCES relies on that.
      s.PWORD = who.slot;
    } else {
      ERRLST(s, "Invalid password");
      ++attempt;
    }
    WipePassword(typed);
  }
  if (REQ_ACT != " ") {
    LoadLedger(s, system);
  } else {
    ERRLST(s, "More than 3 attempts at your password - see your Manager");
  }
}

void GPWETC(Session& s) {
  std::string result;
  {
    // The inner block ends the system table's life before the program can be terminated or
    // AccessOf opens the password table.
    Table system = OPENSYS(s);
    s.SCNID = "PASS";
    MENUT(s, "PASSWORD ENTRY");
    GETPASSW(s, system, result);
  }
  if (result == " ") {
    s.keyboard.Inkey(true);
    TERMINATE(s);
  }
  s.ACCESS = AccessOf(s, {result[0], s.PWORD});
}

}  // namespace kav
