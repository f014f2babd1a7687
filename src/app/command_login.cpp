/*
 * Takes a command-line program from its raw arguments to a checked, logged-in session on a ledger.
 * A refusal anywhere on the way is thrown, and RunCommand turns it into one line and an exit
 * status. ReaderRun ties the steps together: its constructor opens a session, AskPassword checks
 * the password on it, and Read repeats the log-in, access and table checks under the readers' lock
 * before it calls the caller's function. When a change spoils a read, the session is dropped and
 * the next attempt builds a new one, while the password result is carried over.
 */
#include "app/command_login.h"

#include <algorithm>
#include <system_error>

#include "app/main_menu.h"
#include "app/private_run.h"
#include "app/startup.h"
#include "ledger/file_set.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/stepped_reader.h"
#include "platform/storage/transaction.h"
#include "platform/terminal/headless_console.h"
#include "platform/values/text.h"
#include "shell/access_window.h"
#include "shell/damaged_tables.h"
#include "shell/password_hash.h"
#include "shell/passwords.h"
#include "shell/report_arguments.h"
#include "shell/system_table.h"
#include "shell/terminate.h"

namespace kav {
namespace fs = std::filesystem;

void RefuseCommand(std::string line) { throw CommandRefusal{std::move(line)}; }

CommandArgs SplitCommandLine(const std::vector<std::string>& args,
                             std::initializer_list<std::string_view> flags,
                             std::initializer_list<std::string_view> values,
                             std::string_view program) {
  auto in = [](std::initializer_list<std::string_view> names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  CommandArgs split;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A word shorter than three characters cannot be an option, so a bare "--" is positional, and
    // so is a single-dash word such as "-x".
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
      split.positional.push_back(arg);
      continue;
    }
    std::string name = arg.substr(2);
    std::optional<std::string> value;
    // Only the first "=" splits: "--out=a=b" gives the name "out" and the value "a=b".
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const bool flag = in(flags, name);
    // An empty `values` list switches this check off, so the caller must then refuse unknown names
    // itself.
    if (!flag && values.size() != 0 && !in(values, name)) {
      RefuseCommand("unknown option --" + name + " (" + std::string(program) +
                    " --help lists them)");
    }
    if (flag) {
      if (value) RefuseCommand("--" + name + " takes no value");
    } else if (!value) {
      if (i + 1 >= args.size()) RefuseCommand("--" + name + " needs a value");
      // Advancing `i` consumes the next word, so it is not read again as a positional word or an
      // option. It is taken as it stands, even when it starts with "--".
      value = args[++i];
    }
    split.options.push_back({std::move(name), value.value_or("")});
  }
  return split;
}

int RunCommand(std::string_view program, std::ostream& err, const std::function<int()>& body) {
  std::string why;
  try {
    return body();
  } catch (const ClosedOutput&) {
    // Returns at once, past the line printed below, because this ending must stay silent.
    return kClosedOutputStatus;
  } catch (const CommandRefusal& r) {
    why = r.line;
  } catch (const EndOfProgram& end) {
    why = end.message.empty() ? "ended" : end.message;
  } catch (const std::exception& e) {
    why = e.what();
  }
  err << program << ": " << why << "\n";
  return 1;
}

void CheckLedgerDir(const std::string& dir) {
  std::error_code ec;
  // The error_code form makes a path that cannot be examined count as no directory, so it is
  // refused here with the same line instead of throwing a filesystem error.
  if (!fs::is_directory(dir, ec)) RefuseCommand("data directory not found: " + dir);
}

void ReadInSteps(const std::string& dir, const std::function<void()>& read,
                 const std::function<void()>& discard) {
  for (int restarts = 0;; ++restarts) {
    try {
      // With kReadRestarts at 2, the attempts numbered 0 and 1 read in steps and attempt 2 gets
      // false, which holds the lock throughout. The reader lives inside the try block, so it is
      // destroyed, and the lock let go, before `discard` runs.
      SteppedReader reading(dir, restarts < kReadRestarts);
      read();
      return;
    } catch (const ViewChanged&) {
      // Nothing was delivered yet: the output is written once the lock is
      // let go, so the read can start again from nothing.
    }
    discard();
  }
}

void RefuseChangeLeftHalfMade(const std::string& dir) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    // The name is compared without regard to case, so the journal is found however the file system
    // spells it.
    if (EqualsIgnoreCase(e.path().filename().string(), kJournalFileName)) {
      RefuseCommand(dir + " holds a change left half-made: start kav on it once");
    }
  }
}

namespace {

std::string AsTypedAtLogIn(const std::string& given) {
  std::string typed;
  for (char c : given) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Skipped characters do not count towards the length limit: "my pass" becomes "MYPASS" and is
    // then padded.
    if (u < 33 || u > 126) continue;
    if (typed.size() >= static_cast<size_t>(kPasswordLength)) break;
    typed.push_back(UpperAscii(c));
  }
  return PadPassword(typed);
}

}  // namespace

std::string ReadLogInPassword(bool from_stdin, std::istream& in,
                              const std::function<std::optional<std::string>()>& ask) {
  std::string line;
  if (from_stdin) {
    if (!std::getline(in, line)) RefuseCommand("no password on standard input");
    // getline removes only the line feed, so text with CR LF line ends would otherwise keep a
    // carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
  } else {
    std::optional<std::string> asked = ask ? ask() : std::nullopt;
    if (!asked) RefuseCommand("no terminal to ask the password on; give it with --password-stdin");
    line = std::move(*asked);
    // Moving a string can leave its characters behind, notably when it is short enough to be held
    // inside the object, so the source is wiped as well.
    WipePassword(*asked);
  }
  std::string typed = AsTypedAtLogIn(line);
  WipePassword(line);
  return typed;
}

void OpenReaderSession(Session& s, const std::string& dir, const fs::path& work_dir,
                       const std::string& date) {
  if (work_dir.empty()) {
    UsePrivateWorkDir(s);
  } else {
    s.work_dir = DataDir(work_dir);
  }
  s.user_printout_root = s.work_dir.root() / "PRINTOUT";
  SETVER(s);
  s.USEPATH = dir;
  INITIAL(s);
  if (!date.empty()) {
    // Parsed in the session's date style, which is why the settings have to be loaded before this
    // point.
    const Date day = ParseReportDate(date, s.date_style);
    if (day.IsEmpty()) RefuseCommand("--date " + date + ": Invalid date");
    s.TASKDATE = DTOC(day, s.date_style);
  }
  s.PROJID = 1;
  s.files = FALIASES(s.PROJID);
  if (!HasSystemRecord(s)) RefuseCommand("Missing Ledger files");
}

PasswordCheck CheckLogInPassword(Session& s, std::string typed) {
  // The inner block closes both tables before the result is judged.
  PasswordCheck who;
  {
    Table system = OPENSYS(s);
    Table pas = OpenPasswordTable(s);
    who = CheckPassword(system, pas, typed);
  }
  // Wiped before the refusal below, so that the password is cleared on both ways out.
  WipePassword(typed);
  if (who.REQ_ACT == ' ') RefuseCommand("Invalid password");
  return who;
}

void LogInReader(Session& s, const PasswordCheck& who) {
  Table system = OPENSYS(s);
  // Slot 0 is the manager's; CheckReportAccess relies on this value for the manager-only reports.
  s.PWORD = who.slot;
  LoadLedger(s, system);
  s.ACCESS = AccessOf(s, who);
}

void CheckReportAccess(Session& s, const ReportCommand& c) {
  if (c.manager_only) {
    // Manager-only reports go by the password slot alone and never consult the access string.
    if (s.PWORD != 0) RefuseCommand(std::string(c.name) + " takes the manager password");
    return;
  }
  auto allowed = [&s](char letter, int position) {
    std::string OPT(1, letter);
    std::string ACTION;
    return ActionAtPosition(s, OPT, ACTION, position) && (ACTION == "R" || ACTION == "W");
  };
  if (!allowed(c.menu, c.menu_access) || !allowed(c.letter, c.access)) {
    RefuseCommand("No access allowed");
  }
}

void CheckReportTablesSound(Session& s, const ReportCommand& c) {
  for (std::string FileNames::*member : c.tables) {
    // Tables are opened in the order the command lists them, so the first damaged one in that
    // order is the one named.
    const Table t = Table::Open(s.dir, s.files.*member);
    if (Refusal damaged = DamageNotice({&t})) RefuseCommand(damaged.message);
  }
}

char MenuAccess(Session& s, char menu, char letter, int position) {
  int menu_position = 0;
  for (const MainMenuEntry& e : MainMenuEntries()) {
    if (e.letter == menu) menu_position = e.access;
  }
  auto access = [&s](char l, int at) {
    std::string OPT(1, l);
    std::string ACTION;
    if (!ActionAtPosition(s, OPT, ACTION, at)) return ' ';
    return ACTION.empty() ? ' ' : ACTION[0];
  };
  const char outer = access(menu, menu_position);
  if (outer != 'R' && outer != 'W') return ' ';
  // As in the menus, the submenu's letter decides what its function may do.
  const char result = access(letter, position);
  // For example, R on the main menu and W in the submenu gives W, while W on the main menu and no
  // access in the submenu gives a blank.
  return result == 'R' || result == 'W' ? result : ' ';
}

namespace {

// A clock that asks `clock`, which outlives it: each session of a run that
// reads again is given one.
class ClockOf : public Clock {
 public:
  explicit ClockOf(const Clock& clock) : clock_(clock) {}
  Date Today() const override { return clock_.Today(); }
  std::string TimeOfDay() const override { return clock_.TimeOfDay(); }
  std::string UtcNow() const override { return clock_.UtcNow(); }

 private:
  const Clock& clock_;
};

}  // namespace

ReaderRun::ReaderRun(std::string dir, fs::path work, std::string date, std::unique_ptr<Clock> clock)
    : dir_(std::move(dir)),
      work_(std::move(work)),
      date_(std::move(date)),
      clock_(std::move(clock)) {
  OpenSession();
}

void ReaderRun::OpenSession() {
  fs::path folder;
  if (!work_.empty()) {
    // Numbered by attempt (READ0, READ1 and so on), so no two sessions of a run share work tables.
    // create_directory also returns false for a folder that already exists, so a leftover one is
    // refused and not reused.
    folder = work_ / ("READ" + std::to_string(reads_));
    std::error_code ec;
    if (!fs::create_directory(folder, ec)) {
      RefuseCommand("cannot make a work folder in " + work_.string());
    }
  }
  ++reads_;
  // The session's clock refers to clock_, so clock_ must outlive it; the member order sees to
  // that, since session_ is declared last and destroyed first.
  session_ = std::make_unique<Session>(dir_, std::make_unique<HeadlessConsole>(),
                                       std::make_unique<ClockOf>(*clock_));
  OpenReaderSession(*session_, dir_, folder, date_);
}

PasswordCheck ReaderRun::AskPassword(bool from_stdin, std::istream& in,
                                     const std::function<std::optional<std::string>()>& ask) {
  return CheckLogInPassword(*session_, ReadLogInPassword(from_stdin, in, ask));
}

void ReaderRun::Read(const PasswordCheck& who, const ReportCommand& access,
                     const std::function<void(Session&)>& read) {
  ReadInSteps(
      dir_,
      [&] {
        // The first attempt uses the session already open; it is null only after a discard. The
        // checks below run again on every attempt, because the change that spoiled the last one
        // may have altered what they look at.
        if (!session_) OpenSession();
        RefuseChangeLeftHalfMade(dir_);
        LogInReader(*session_, who);
        CheckReportAccess(*session_, access);
        CheckReportTablesSound(*session_, access);
        read(*session_);
      },
      // The session's tables hold the view that has gone, its work folder
      // what was made of it: both go with it.
      [&] { session_.reset(); });
}

}  // namespace kav
