#include "shell/session.h"

#include "platform/storage/dbf_table.h"
#include "platform/storage/reader_lock.h"
#include "platform/values/error.h"
#include "shell/reader_wait.h"

#include <stdlib.h>

#include <system_error>
#include <utility>

namespace kav {

Session::Session(std::filesystem::path data_dir, std::unique_ptr<Console> console_in,
                 std::unique_ptr<Clock> clock_in)
    : Books(std::move(data_dir)),
      console(std::move(console_in)),
      clock(std::move(clock_in)),
      keyboard(screen, *console),
      printer(dir.Resolve("PRINTOUT")) {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (!ec) text_dirs.push_back(cwd);
  text_dirs.push_back(dir.root());
  text_dirs.push_back(KAV_DATA_DIR);
  if (const char* home = getenv("HOME"); home != nullptr && *home != '\0') {
    user_printout_root = std::filesystem::path(home) / ".local/share/kav/PRINTOUT";
  }
  TASKDATE = DTOC(clock->Today(), date_style);
  actor = [this] { return AuditActor{PWORD, SCNID, CTOD(TASKDATE, date_style), clock->UtcNow()}; };
  screen.SetColour(NORMAL);
  // What the screen shows as done goes to disk before the user is kept
  // waiting, so a crash while the program waits loses nothing.
  // A reader holding that up past a few seconds is named on the message line;
  // given up, the writes stay pending for the next wait.
  keyboard.SetBeforeWait([] {
    try {
      FlushAllTables();
    } catch (const ReaderWaitGivenUp&) {
    }
  });
  InstallSessionReaderWait({screen, keyboard, console, NORMAL, ERRCOL});
}

Session::~Session() {
  RemoveSessionReaderWait(screen);
  if (work_dir.root() != dir.root()) {
    std::error_code ec;
    std::filesystem::remove_all(work_dir.root(), ec);
  }
}

void UsePrivateWorkDir(Session& s) {
  if (s.work_dir.root() != s.dir.root()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "kav-work-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw KavError(ErrorKind::kDos, pattern, "cannot make a folder for work files");
  }
  s.work_dir = DataDir(pattern);
}

std::vector<std::string> PrinterControlStrings(const Session& s) {
  return {s.PBLK, s.PRED, s.PGRN, s.PBLU, s.PCOM, s.PEXP, s.PBOLD, s.XPCOM, s.XPEXP, s.XPBOLD};
}

}  // namespace kav
