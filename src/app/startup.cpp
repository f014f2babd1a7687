#include "app/startup.h"

#include <system_error>

#include "app/main_menu.h"
#include "ledger/account_code.h"
#include "ledger/file_set.h"
#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "shell/environ.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/session_date.h"
#include "shell/system_table.h"
#include "shell/terminate.h"

namespace kav {
namespace {

std::string RTrim(std::string text) {
  const size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

// Start-up step 8: the data directory holds no ledger yet. The new-ledger
// dialogue and the password set-up belong here:
//   NEWPROJ(s);
//   if (!HasSystemRecord(s)) TerminateWithMessage(s, "Missing Ledger files");
//   s.SCNID = "LGB"; PASSWORD(s, "NEW LEDGER: ENTERING");
//   s.SCNID = "LGC"; PASSACC(s, "NEW LEDGER: ENTERING");
//   OPENSYS(s);
// Until they exist the start-up ends as OPENSYS does without a record.
void StartNewLedger(Session& s) { OPENSYS(s); }

// Start-up step 9, the log-in: GPWETC(s) belongs here. Until the password
// screens exist the user is the manager, without being asked, and the ledger
// title and calendar are loaded from the system record as a log-in does.
void LogIn(Session& s) {
  SystemRecord rec;
  {
    Table system = OPENSYS(s);
    rec = SystemRecord::Read(system);
  }
  s.TITLE = RTrim(rec.SYSTITLE);
  s.cal.MAXPERIODS = rec.SYSMAXPER;
  s.cal.FIRSTDATE = rec.SYSFIRSTPD;
  s.cal.PERSIZE = rec.SYSPERSIZE;
  s.cal.PERTYPE = rec.SYSPERTYPE;
  s.CURPERIOD = WHATPER(s.cal, CTOD(s.TASKDATE, s.date_style));
  if (s.CURPERIOD < 0) {
    ERRLST(s, "Warning Date outside Accounting Periods");
    s.CURPERIOD = 1;
  }
  s.ACCESS = std::string(34, 'W');
}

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

  MainMenu(s);
  TERMINATE(s);
}

}  // namespace kav
