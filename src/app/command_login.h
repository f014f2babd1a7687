// The way a command-line program into a ledger (kav-report, kav-export,
// kav-import, kav-sql) gets there: the data directory checked, the password read and verified as
// the log-in verifies it, and the access positions the menus check on the way to a report. Every
// refusal is thrown as a CommandRefusal holding its one line; the program prints it and ends with
// status 1.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/report_commands.h"
#include "platform/values/clock.h"
#include "shell/passwords.h"
#include "shell/session.h"

namespace kav {

// A refusal of the command: the line the program prints.
struct CommandRefusal {
  std::string line;
};
[[noreturn]] void RefuseCommand(std::string line);

// A command line split as every program here takes it: the words that are
// not options in order, and each option with its value ("--out F" and
// "--out=F" alike). A name in `flags` takes no value ("--help=x" is
// refused); every other option takes one, the next word when not given with
// "=" ("--out" last is refused: "--out needs a value"). With `values`
// given, a name in neither list is refused first, "unknown option --x
// (PROGRAM --help lists them)"; without, every name is taken (kav-report's
// reports check their own).
struct CommandArgs {
  struct Option {
    std::string name;   // without "--"
    std::string value;  // empty for a flag
  };
  std::vector<std::string> positional;
  std::vector<Option> options;
};
CommandArgs SplitCommandLine(const std::vector<std::string>& args,
                             std::initializer_list<std::string_view> flags,
                             std::initializer_list<std::string_view> values = {},
                             std::string_view program = {});

// The standard output was closed before all was written: the run ends
// without a word, as other command-line tools do.
struct ClosedOutput {};

// Runs `body`, a command-line program's run, and turns each way it can end
// into the exit status: its own, or 1 with one line "PROGRAM: why" on `err`
// for a CommandRefusal, an orderly end of the program, an error of the table
// layer or any other exception; kClosedOutputStatus, without a word, for a
// ClosedOutput.
int RunCommand(std::string_view program, std::ostream& err, const std::function<int()>& body);

// Refuses a `dir` that is no directory.
void CheckLedgerDir(const std::string& dir);

// How many times a reading program starts its read again when a change kav
// made while it stood aside spoiled what it had read; the run after the last
// of them holds the readers' lock throughout, so that the read ends.
inline constexpr int kReadRestarts = 2;

// Runs `read` holding the readers' lock of `dir` shared in short steps
// (platform/storage/stepped_reader.h), so that a change of kav waits only
// until the next read step. When a change was made meanwhile, `discard`
// runs with the lock let go (it drops what `read` made and the session
// whose tables hold the old view) and `read` runs again from the start; the
// last time, after kReadRestarts, with the lock held throughout. Whatever
// else `read` throws ends it.
void ReadInSteps(const std::string& dir, const std::function<void()>& read,
                 const std::function<void()>& discard);

// Refuses a `dir` that holds a rollback journal: under the readers' lock no
// change is under way, so it is one a program left when it died, and only
// kav may roll it back.
void RefuseChangeLeftHalfMade(const std::string& dir);

// The password as the log-in takes it (characters 33 to 126, capitals, at
// most eight, padded): from the first line of `in` when `from_stdin`, else
// from `ask` (nullopt: no terminal, refused). The text read is wiped.
std::string ReadLogInPassword(bool from_stdin, std::istream& in,
                              const std::function<std::optional<std::string>()>& ask);

// Makes `s` ready to read its ledger, the data directory `dir` as given on
// the command line (USEPATH): work tables in `work_dir` (empty: a
// private folder of the session's own), the settings and the ledger's file
// names loaded, the session date `date` (empty: today; else as
// ParseReportDate takes it). Refuses a bad date and a directory without the
// ledger's system record.
void OpenReaderSession(Session& s, const std::string& dir, const std::filesystem::path& work_dir,
                       const std::string& date);

// The password checked as the log-in checks it, against the manager's and
// the users' hashes ("Invalid password" refused). `typed` is wiped.
PasswordCheck CheckLogInPassword(Session& s, std::string typed);

// The rest of the log-in: ACCESS, TITLE and the calendar loaded.
void LogInReader(Session& s, const PasswordCheck& who);

// Refuses "No access allowed" unless the access string allows both the
// main-menu letter of `c` and its letter in its own menu, each at its
// access position.
void CheckReportAccess(Session& s, const ReportCommand& c);

// The access letter ('W', 'R') that letter `letter` of the submenu reached
// by main-menu letter `menu` runs with, `position` its position of the
// access string: ' ' when either letter has no access. Each is checked at
// its position as the menus check it.
char MenuAccess(Session& s, char menu, char letter, int position);

// Refuses, by name, the first table `c` reads that lists damage.
void CheckReportTablesSound(Session& s, const ReportCommand& c);

// One run of a program that reads the ledger to make a file (kav-report,
// kav-export): the first session opened on `dir` for the password, asked
// before any lock; then the read in steps (ReadInSteps), each on a fresh
// session whose work tables go in a folder of their own inside `work`
// (removed with the session, so a read made again starts from nothing and
// `work` stays for the caller to remove; empty `work`: a private folder
// per session), on the session date `date`, asking `clock` the time.
class ReaderRun {
 public:
  ReaderRun(std::string dir, std::filesystem::path work, std::string date,
            std::unique_ptr<Clock> clock);

  // The session of the latest read (before any, the first session).
  Session& session() { return *session_; }
  // The password read and checked (ReadLogInPassword, CheckLogInPassword).
  PasswordCheck AskPassword(bool from_stdin, std::istream& in,
                            const std::function<std::optional<std::string>()>& ask);
  // Under the readers' lock, in steps: the journal check, the log-in of
  // `who`, the access and the tables of `access` checked, then `read` on
  // the session; a read that a change spoiled is dropped with its session
  // and made again on a fresh one.
  void Read(const PasswordCheck& who, const ReportCommand& access,
            const std::function<void(Session&)>& read);

 private:
  void OpenSession();

  std::string dir_;
  std::filesystem::path work_;
  std::string date_;
  std::unique_ptr<Clock> clock_;
  int reads_ = 0;
  std::unique_ptr<Session> session_;
};

}  // namespace kav
