#include "app/startup.h"

#include <system_error>

#include "app/main_menu.h"
#include "ledger/account_code.h"
#include "ledger/file_set.h"
#include "ledger/periods.h"
#include "app/new_ledger.h"
#include "shell/environ.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/passwords.h"
#include "shell/passwords_manager.h"
#include "shell/session_date.h"
#include "shell/system_table.h"
#include "shell/terminate.h"

namespace kav {
namespace {

// The data directory holds no ledger yet: the new-ledger dialogue, then the
// user passwords and their access. The dialogue writes the system record only
// when it runs to its end; without one the start-up ends before any password
// screen, and the next start asks again.
void StartNewLedger(Session& s) {
  NEWPROJ(s);
  if (!HasSystemRecord(s)) TerminateWithMessage(s, "Missing Ledger files");
  s.SCNID = "LGB";
  PASSWORD(s, kNewLedgerEntering);
  s.SCNID = "LGC";
  PASSACC(s, kNewLedgerEntering);
  OPENSYS(s);
}

// The log-in: ACCESS, TITLE and the calendar.
void LogIn(Session& s) { GPWETC(s); }

}  // namespace

std::filesystem::path DataDirOf(const std::string& USEPATH) {
  if (!USEPATH.empty()) return USEPATH;
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path(".") : cwd;
}

void INTRO(Session& s) {
  std::string name = "KAV.INT";
  name.push_back('\0');
  std::string status = "  ";
  GETHELP(s, name, status);
  if (status[0] == '\0') s.keyboard.Inkey(true);
}

void SETVER(Session& s) {
  s.TASKID = "KAV";
  s.TASKTITLE = "KAV GENERAL LEDGER";
  s.PROMPT = "  \xCD\xAF\xAF ";
  s.TASKVER = "1.0.0";
  s.COUNTRY = "01";
  s.MAXPER = MAXPER;
  s.BRIT = true;
  s.date_style = DateStyle::kDayMonth;
}

void INITIAL(Session& s) {
  // The other settings of a session are how the layers always work: no bell,
  // no scoreboard, deleted records hidden, exact decimals, and a field is
  // left only with Enter or a cursor key. PWORD keeps the session's initial
  // value: no one has logged in.
  s.BRIT = true;
  s.date_style = DateStyle::kDayMonth;
  s.OPT = " ";
  s.FUNCTIONKE = 0;
  s.WINDOW.clear();
  s.ACCESS.clear();
  s.ACTION.clear();
  s.CHK_ID = s.COUNTRY == "01" ? "Check" : "Cheque";
  s.accfmt = ACCFMT();
  ENVIRN(s);
  s.TITLE = s.COMNAME;
  // Today in the style the settings chose, so that the date screen reads it
  // back as today whichever style that is.
  s.TASKDATE = DTOC(s.clock->Today(), s.date_style);
  s.screen.SetColour(s.NORMAL);
  s.screen.Clear();
}

void KAV(Session& s, const std::optional<std::string>& RSTRING) {
  INTRO(s);
  SETVER(s);
  // The argument names a folder as typed; a single letter is a folder too.
  s.USEPATH = RSTRING.value_or("");
  if (!s.USEPATH.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(s.dir.root(), ec)) {
      EndAtOnce("Data directory not found: " + s.USEPATH);
    }
  }
  INITIAL(s);

  s.SCNID = "LA";  // the help of the date screen is that of extended option A
  DATE(s, true);

  s.READONLY = false;
  s.EOPOK = false;
  s.PROJID = 1;
  s.files = FALIASES(s.PROJID);
  if (!HasSystemRecord(s)) StartNewLedger(s);
  LogIn(s);

  // An unfinished backup that a crash left and the opening could not remove
  // is no backup: the user learns of it, never takes it for one.
  std::string opening;
  if (!s.dir.unfinished_backups_left().empty()) {
    opening = "Cannot remove " + s.dir.unfinished_backups_left().front();
  }
  MainMenu(s, opening);
  TERMINATE(s);
}

}  // namespace kav
