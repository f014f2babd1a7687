#include "shell/access_window.h"

#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "shell/frame.h"

namespace kav {

void ACCESSWIND(Session& s) {
  SystemRecord rec;
  {
    Table system = Table::Open(s.dir, s.SYSFILE);
    // Without the record every date reads empty, which classifies the
    // session as read-only: the menu still works.
    LocateSystemRecord(system, s.PROJID);
    rec = SystemRecord::Read(system);
  }
  const Date today = CTOD(s.TASKDATE, s.date_style);
  const DateClass c = ClassifyDate(s.cal, today, rec.SYSUPDATE, rec.SYSLPDATE);
  s.CURPERIOD = c.CURPERIOD;
  s.READONLY = c.READONLY;
  s.EOPOK = c.EOPOK;
  s.WINDOW = WindowLine(s.cal, rec.SYSUPDATE, rec.SYSLPDATE, s.date_style);
  if (!s.dir.CanWrite(s.SYSFILE, ".DBF")) {
    // Nothing could be stored: say so before the first write is tried, and
    // let the session look and print only.
    s.READONLY = true;
    s.EOPOK = false;
    UsePrivateWorkDir(s);
    ERRLST(s, kReadOnlyDataMessage);
  } else if (!c.message.empty()) {
    ERRLST(s, c.message);
  }
  s.screen.SetColour(s.INFO);
  s.screen.Say(24, 0, s.WINDOW);
  s.screen.SetColour(s.NORMAL);
}

void GETACTION(Session& s, std::string& OPT, std::string& ACTION, int OFFSET) {
  const long position = OPT.empty() ? 0 : static_cast<unsigned char>(OPT[0]) - 'A' + OFFSET;
  const char right = position >= 1 && position <= static_cast<long>(s.ACCESS.size())
                         ? s.ACCESS[static_cast<size_t>(position - 1)]
                         : ' ';
  if (right == ' ') {
    ERRLST(s, "No access allowed");
    OPT.assign(1, ' ');  // assign, not a literal: GCC 12 warns falsely on the latter
    return;
  }
  ACTION.assign(1, right);
  if (s.READONLY) ACTION.assign(1, 'R');
}

}  // namespace kav
