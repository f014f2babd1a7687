#include "app/kav_report.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <system_error>

#include "app/report_commands.h"
#include "app/startup.h"
#include "ledger/file_set.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"
#include "platform/storage/file_store.h"
#include "platform/terminal/headless_console.h"
#include "platform/storage/reader_lock.h"
#include "platform/values/text.h"
#include "platform/storage/transaction.h"
#include "shell/access_window.h"
#include "shell/console_io.h"
#include "shell/damaged_tables.h"
#include "shell/password_hash.h"
#include "shell/passwords.h"
#include "shell/printout_folder.h"
#include "shell/report_arguments.h"
#include "shell/report_page.h"
#include "shell/report_rows.h"
#include "shell/session.h"
#include "shell/system_table.h"
#include "shell/terminate.h"

namespace kav {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProgram = "kav-report";

enum class Format { kText, kPrn, kCsv };

struct CommandLine {
  std::string dir;
  std::string report;
  Format format = Format::kText;
  std::string out;  // empty: the output stream
  std::string date;
  bool password_stdin = false;
  bool help = false;
  ReportOptions options;
};

// A failure: its one line, and the exit status 1.
struct Failure {
  std::string line;
};

[[noreturn]] void Refuse(std::string line) { throw Failure{std::move(line)}; }

bool IsCommonFlag(std::string_view name) {
  return name == "password-stdin" || name == "paged" || name == "help";
}

// The options a report takes, without the kind of value ("from CODE" gives
// "from").
bool ReportTakes(const ReportCommand& c, std::string_view name) {
  for (std::string_view option : c.options) {
    if (option.substr(0, option.find(' ')) == name) return true;
  }
  return false;
}

CommandLine Parse(const std::vector<std::string>& args) {
  CommandLine cl;
  std::vector<std::pair<std::string, std::string>> report_options;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
      positional.push_back(arg);
      continue;
    }
    std::string name = arg.substr(2);
    std::optional<std::string> value;
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (IsCommonFlag(name)) {
      if (value) Refuse("--" + name + " takes no value");
      if (name == "password-stdin") cl.password_stdin = true;
      if (name == "paged") cl.options.paged = true;
      if (name == "help") cl.help = true;
      continue;
    }
    if (!value) {
      if (i + 1 >= args.size()) Refuse("--" + name + " needs a value");
      value = args[++i];
    }
    if (name == "format") {
      if (*value == "text") {
        cl.format = Format::kText;
      } else if (*value == "prn") {
        cl.format = Format::kPrn;
      } else if (*value == "csv") {
        cl.format = Format::kCsv;
      } else {
        Refuse("--format takes text, prn or csv");
      }
    } else if (name == "out") {
      cl.out = *value;
    } else if (name == "date") {
      cl.date = *value;
    } else {
      report_options.emplace_back(name, *value);
    }
  }
  if (cl.help) return cl;
  if (positional.size() != 2) Refuse("usage: kav-report DIR REPORT [options] (--help lists them)");
  cl.dir = positional[0];
  cl.report = positional[1];
  const ReportCommand* c = FindReportCommand(cl.report);
  if (c == nullptr) Refuse("unknown report " + cl.report + " (kav-report --help lists them)");
  if (cl.options.paged && !c->paged) Refuse(cl.report + " has no option --paged");
  for (auto& [name, value] : report_options) {
    if (!ReportTakes(*c, name)) Refuse(cl.report + " has no option --" + name);
    if (!cl.options.typed.emplace(name, value).second) Refuse("--" + name + " given twice");
  }
  return cl;
}

// A rollback journal in the directory means a change was left half-made;
// kav rolls it back when it starts, which is a write this program never
// makes.
bool HasJournal(const fs::path& dir) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    if (EqualsIgnoreCase(e.path().filename().string(), kJournalFileName)) return true;
  }
  return false;
}

// The password as the log-in takes it: characters 33 to 126 only, letters
// in capitals, at most eight (a ninth is ignored, as on the screen).
std::string AsTypedAtLogIn(const std::string& given) {
  std::string typed;
  for (char c : given) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 33 || u > 126) continue;
    if (typed.size() >= static_cast<size_t>(kPasswordLength)) break;
    typed.push_back(UpperAscii(c));
  }
  return PadPassword(typed);
}

std::string ReadPassword(const CommandLine& cl, KavReportIo& io) {
  std::string line;
  if (cl.password_stdin) {
    if (!std::getline(io.in, line)) Refuse("no password on standard input");
    if (!line.empty() && line.back() == '\r') line.pop_back();
  } else {
    std::optional<std::string> asked = io.ask_password ? io.ask_password() : std::nullopt;
    if (!asked) Refuse("no terminal to ask the password on; give it with --password-stdin");
    line = std::move(*asked);
    WipePassword(*asked);
  }
  std::string typed = AsTypedAtLogIn(line);
  WipePassword(line);
  return typed;
}

// The log-in, without its screen: the password checked against the
// manager's and the users' hashes, ACCESS, TITLE and the calendar loaded.
void LogIn(Session& s, std::string typed) {
  Table system = OPENSYS(s);
  PasswordCheck who;
  {
    Table pas = OpenPasswordTable(s);
    who = CheckPassword(system, pas, typed);
  }
  WipePassword(typed);
  if (who.REQ_ACT == ' ') Refuse("Invalid password");
  s.PWORD = who.slot;
  LoadLedger(s, system);
  s.ACCESS = AccessOf(s, who);
}

// The checks of the menus on the way: the main-menu letter, then the
// report's letter in its menu, each through GETACTION as the menus make it.
void CheckAccess(Session& s, const ReportCommand& c) {
  auto allowed = [&s](char letter, int offset) {
    std::string OPT(1, letter);
    std::string ACTION;
    GETACTION(s, OPT, ACTION, offset);
    return OPT != " " && (ACTION == "R" || ACTION == "W");
  };
  const int menu_position = MenuAccessPosition(c);
  const int report_position = ReportAccessPosition(c);
  if (!allowed(c.menu, menu_position - (c.menu - 'A')) ||
      !allowed(c.letter, report_position - (c.letter - 'A'))) {
    Refuse("No access allowed");
  }
}

// Opens each table the report reads; one that lists damage is refused by
// name, as a change of the ledger refuses it. Each is closed again at once:
// a report closes what it has copied, and the history kept open beside its
// copy would double what a long report holds in memory.
void CheckTablesSound(Session& s, const ReportCommand& c) {
  for (std::string FileNames::*member : c.tables) {
    const Table t = Table::Open(s.dir, s.files.*member);
    if (Refusal damaged = DamageNotice({&t})) Refuse(damaged.message);
  }
}

void CopyFile(const fs::path& from, std::ostream& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) Refuse("cannot read the printout " + from.filename().string());
  to << in.rdbuf();
}

// The print jobs of the run in the order they were made: the spool folder is
// the run's own, so every job in it is this report's (a reconciliation
// statement is one job per bank).
std::vector<fs::path> JobsOf(const Session& s, Format format) {
  std::vector<fs::path> jobs;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(s.printer.spool_dir(), ec)) {
    if (e.path().extension() == ".PRN") jobs.push_back(e.path());
  }
  std::sort(jobs.begin(), jobs.end());
  if (format == Format::kText) {
    for (fs::path& job : jobs) job.replace_extension(".TXT");
  }
  return jobs;
}

// Where the report's bytes are: the printouts, their readable copies, or the
// CSV file; none when the report printed nothing.
std::vector<fs::path> Produce(Session& s, const ReportCommand& c, const CommandLine& cl) {
  const fs::path csv = s.work_dir.root() / "REPORT.CSV";
  std::ofstream csv_out;
  std::optional<CsvRows> rows;
  if (cl.format == Format::kCsv) {
    csv_out.open(csv, std::ios::binary | std::ios::trunc);
    if (!csv_out) Refuse("cannot make the work file " + csv.string());
    rows.emplace(csv_out);
    s.rows = &*rows;
    s.printer.set_discard(true);
  }
  if (NOPRINTER(s)) Refuse("cannot write the printout in " + s.printer.spool_dir().string());
  const Refusal refused = c.run(s, cl.options);
  SetDevicePrinter(s, false);
  s.rows = nullptr;
  if (refused) Refuse(refused.message);
  if (cl.format == Format::kCsv) {
    csv_out.close();
    if (!csv_out) Refuse("cannot write the work file " + csv.string());
    return {csv};
  }
  return JobsOf(s, cl.format);
}

void Deliver(const std::vector<fs::path>& produced, const CommandLine& cl, KavReportIo& io) {
  if (cl.out.empty()) {
    for (const fs::path& file : produced) CopyFile(file, io.out);
    io.out.flush();
    if (!io.out) Refuse("cannot write the report to standard output");
    return;
  }
  std::ofstream out(cl.out, std::ios::binary | std::ios::trunc);
  if (!out) Refuse("cannot write " + cl.out);
  for (const fs::path& file : produced) CopyFile(file, out);
  out.close();
  if (!out) {
    std::error_code ec;
    fs::remove(cl.out, ec);
    Refuse("cannot write " + cl.out);
  }
}

int Run(const CommandLine& cl, KavReportIo& io) {
  const ReportCommand& c = *FindReportCommand(cl.report);
  std::error_code ec;
  if (!fs::is_directory(cl.dir, ec)) Refuse("data directory not found: " + cl.dir);
  if (HasJournal(cl.dir)) {
    Refuse(cl.dir + " holds a change left half-made: start kav on it once");
  }
  const WriteProtection protect(cl.dir);
  if (!cl.out.empty() && IsWriteProtected(cl.out)) {
    Refuse("--out " + cl.out + " lies in the data directory, which kav-report never writes");
  }
  // Shared with other readers, and waited for by every change kav applies,
  // from the first table read until the report is made: it never reads a
  // change half-applied. Released before the output is delivered.
  ReaderLock lock = ReaderLock::Shared(cl.dir);

  Session s(cl.dir, std::make_unique<HeadlessConsole>(), std::move(io.clock));
  if (io.work_dir.empty()) {
    UsePrivateWorkDir(s);
  } else {
    s.work_dir = DataDir(io.work_dir);
  }
  s.user_printout_root = s.work_dir.root() / "PRINTOUT";
  SETVER(s);
  s.USEPATH = cl.dir;
  INITIAL(s);
  if (!cl.date.empty()) {
    const Date day = ParseReportDate(cl.date, s.date_style);
    if (day.IsEmpty()) Refuse("--date " + cl.date + ": Invalid date");
    s.TASKDATE = DTOC(day, s.date_style);
  }
  s.PROJID = 1;
  s.files = FALIASES(s.PROJID);
  if (!HasSystemRecord(s)) Refuse("Missing Ledger files");

  LogIn(s, ReadPassword(cl, io));
  CheckAccess(s, c);
  CheckTablesSound(s, c);
  const std::vector<fs::path> produced = Produce(s, c, cl);
  lock.Release();
  Deliver(produced, cl, io);
  return 0;
}

}  // namespace

int RunKavReport(const std::vector<std::string>& args, KavReportIo& io) {
  try {
    const CommandLine cl = Parse(args);
    if (cl.help) {
      io.out << KavReportHelp();
      return 0;
    }
    return Run(cl, io);
  } catch (const Failure& r) {
    io.err << kProgram << ": " << r.line << "\n";
  } catch (const EndOfProgram& end) {
    io.err << kProgram << ": " << (end.message.empty() ? "ended" : end.message) << "\n";
  } catch (const KavError& e) {
    io.err << kProgram << ": " << e.what() << "\n";
  } catch (const std::exception& e) {
    io.err << kProgram << ": " << e.what() << "\n";
  }
  return 1;
}

std::string KavReportHelp() {
  std::ostringstream h;
  h << "usage: kav-report DIR REPORT [options]\n"
       "\n"
       "Prints one report of the ledger in DIR, as the menu prints it, without\n"
       "changing anything in DIR. The password is asked on the terminal.\n"
       "\n"
       "Options of every report:\n"
       "  --format text|prn|csv  the printout's readable copy (default), the\n"
       "                         printer's bytes, or one CSV row per printed line\n"
       "  --out FILE             write to FILE instead of standard output\n"
       "  --date DATE            the session date (default today): DD/MM/YY in the\n"
       "                         ledger's date style, or YYYY-MM-DD\n"
       "  --password-stdin       read the password from the first line of standard input\n"
       "  --help                 this text\n"
       "\n"
       "Codes are given as typed on the screen (1000-10-01), dates as --date; a\n"
       "range given backwards is turned round. Reports and their options:\n";
  for (const ReportCommand& c : ReportCommands()) {
    h << "\n  " << c.name << "\n      " << c.what << "\n     ";
    for (std::string_view option : c.options) h << " --" << option;
    if (c.paged) h << " --paged";
    h << "\n";
  }
  return h.str();
}

}  // namespace kav
