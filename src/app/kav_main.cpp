// kav [DIR]: the general ledger on the data directory DIR (the current
// directory without one). Every end of the program comes back here, where
// the terminal is restored before the end's one line is printed. The data
// directory is locked for the whole run, so a second program on the same
// ledger is refused. KAV_PRINT_COMMAND in the environment (such as
// "lp -d office") is the command every print job is also piped to.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/startup.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/data_dir_lock.h"
#include "platform/storage/reader_lock.h"
#include "platform/terminal/console.h"
#include "platform/terminal/ncurses_console.h"
#include "platform/values/clock.h"
#include "platform/values/error.h"
#include "shell/session.h"
#include "shell/terminate.h"

namespace {

// Before the terminal is taken over, a change (the recovery of a journal a
// crash left) that readers hold up past their patience says so on standard
// error and goes on waiting; Ctrl-C gives up with nothing changed.
class StartupReaderWait : public kav::ReaderWait {
 public:
  void Begin() override { std::fputs("Waiting for a report reading the ledger...\n", stderr); }
  bool KeepWaiting() override { return true; }
  void End() override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fputs("usage: kav [DIR]\n", stderr);
    return 2;
  }
  std::optional<std::string> arg;
  if (argc == 2) arg = argv[1];

  // One program per ledger: refused before anything in the directory is
  // read, written or recovered, and before the terminal is taken over.
  const kav::DataDirLock lock = kav::DataDirLock::TryLock(kav::DataDirOf(arg.value_or("")));
  if (lock.in_use()) {
    std::fprintf(stderr, "%s\n", lock.InUseMessage().c_str());
    return 1;
  }
  int exit_code = 0;
  std::string line;
  StartupReaderWait startup_wait;
  kav::InstallReaderWait(&startup_wait);
  try {
    // Readers beside the program lock this file while they load
    // (reader_lock.h); it is made only beside a ledger's files, never in a
    // folder that has none. Opening the directory recovers it first, which
    // can refuse (a journal that cannot be put back): that ends in one line.
    if (kav::DataDir(kav::DataDirOf(arg.value_or(""))).Exists("SYSTEM", ".DBF")) {
      kav::ReaderLock::MakeLockFile(kav::DataDirOf(arg.value_or("")));
    }
    // The session, and with it the terminal, is gone before the line is printed.
    kav::Session s(kav::DataDirOf(arg.value_or("")), std::make_unique<kav::NcursesConsole>(),
                   std::make_unique<kav::SystemClock>());
    // From here the session's own wait (a line on the screen, and Esc) is asked.
    kav::RemoveReaderWait(&startup_wait);
    // The one setting taken from the environment: how this machine reaches
    // paper. It belongs to the machine, not to the ledger, so the settings
    // table of a ledger copied elsewhere does not carry it along.
    if (const char* command = std::getenv("KAV_PRINT_COMMAND")) {
      s.printer.set_print_command(command);
    }
    kav::KAV(s, arg);
  } catch (const kav::EndOfProgram& end) {
    exit_code = end.exit_code;
    line = end.message;
  } catch (const kav::KavError& e) {
    exit_code = 1;
    line = e.what();
  } catch (const kav::ConsoleInterrupted& e) {
    exit_code = 128 + e.signal_number();
  } catch (const std::exception& e) {
    exit_code = 1;
    line = std::string("kav: ") + e.what();
  }
  if (!line.empty()) std::fprintf(exit_code == 0 ? stdout : stderr, "%s\n", line.c_str());
  return exit_code;
}
