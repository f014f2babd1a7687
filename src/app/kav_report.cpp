#include "app/kav_report.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <system_error>

#include "app/command_login.h"
#include "app/kav_report_output.h"
#include "app/ledger_reader.h"
#include "app/report_commands.h"
#include "app/startup.h"
#include "ledger/file_set.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/file_store.h"
#include "platform/storage/reader_lock.h"
#include "platform/storage/transaction.h"
#include "platform/terminal/headless_console.h"
#include "platform/values/error.h"
#include "platform/values/text.h"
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

// The standard output was closed before the report was all written: the run
// ends without a word, as other command-line tools do.
struct ClosedOutput {};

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
    if (!io.out) {
      // A reader that closed the pipe early (`| head`) took what it wanted.
      if (errno == EPIPE) throw ClosedOutput{};
      Refuse("cannot write the report to standard output");
    }
    return;
  }
  if (std::string failed = WriteOutput(cl.out, cl.dir, produced); !failed.empty()) {
    Refuse(std::move(failed));
  }
}

int Run(const CommandLine& cl, KavReportIo& io) {
  const ReportCommand& c = *FindReportCommand(cl.report);
  std::error_code ec;
  if (!fs::is_directory(cl.dir, ec)) Refuse("data directory not found: " + cl.dir);
  const WriteProtection protect(cl.dir);
  if (!cl.out.empty()) {
    if (std::string refused = OutputRefusal(cl.out, cl.dir); !refused.empty()) Refuse(refused);
  }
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
  // Asked before anything is locked: the prompt can wait as long as it likes.
  std::string why;
  std::optional<std::string> typed =
      ReadCommandPassword(cl.password_stdin, io.in, io.ask_password, why);
  if (!typed) Refuse(why);
  const std::optional<PasswordCheck> who = CheckCommandPassword(s, std::move(*typed));
  if (!who) Refuse("Invalid password");

  std::vector<fs::path> produced;
  {
    // Shared with other readers, and waited for by every change kav applies:
    // taken once the change being applied, if any, is whole, and held while
    // the ledger and the report's tables are read and the report is made,
    // never while this run waits for anything or delivers the report.
    const ReaderLock lock = ReaderLock::Shared(cl.dir);
    // No change can be under way while the lock is held: a journal now is
    // one a program left when it died.
    if (HasJournal(cl.dir)) {
      Refuse(cl.dir + " holds a change left half-made: start kav on it once");
    }
    LoadCommandLogIn(s, *who);
    if (!ReportAllowed(s, c)) Refuse("No access allowed");
    CheckTablesSound(s, c);
    produced = Produce(s, c, cl);
  }
  Deliver(produced, cl, io);
  return 0;
}

// `words` as lines indented by six that end before column 80.
void WrapWords(std::ostream& h, const std::vector<std::string>& words) {
  constexpr size_t kIndent = 6, kWidth = 79;
  size_t column = 0;
  for (const std::string& word : words) {
    if (column > 0 && column + 1 + word.size() > kWidth) {
      h << "\n";
      column = 0;
    }
    if (column == 0) {
      h << std::string(kIndent, ' ') << word;
      column = kIndent + word.size();
    } else {
      h << ' ' << word;
      column += 1 + word.size();
    }
  }
  if (column > 0) h << "\n";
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
  } catch (const ClosedOutput&) {
    return kClosedOutputStatus;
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
       "  --out FILE             write to FILE instead of standard output: never a\n"
       "                         link or a file of DIR; a file there is replaced\n"
       "                         only by a whole report\n"
       "  --date DATE            the session date (default today): DD/MM/YY in the\n"
       "                         ledger's date style, or YYYY-MM-DD\n"
       "  --password-stdin       the password is the first line of standard input\n"
       "  --help                 this text\n"
       "\n"
       "A code or reference is typed over the value its field offers, as on the\n"
       "screen: each character given replaces one of the offered value and the\n"
       "rest stays, so a short code keeps the rest of the offered one (--to 4 on\n"
       "the offered ZZZZ-99-99 is 4ZZZ-99-99, --from 4 on 0000-00-00 is\n"
       "4000-00-00). Dates are given as --date; a range given backwards is turned\n"
       "round. Reports and their options:\n";
  for (const ReportCommand& c : ReportCommands()) {
    h << "\n  " << c.name << "\n";
    std::vector<std::string> words;
    for (std::string_view what = c.what; !what.empty();) {
      const size_t blank = what.find(' ');
      words.emplace_back(what.substr(0, blank));
      what = blank == std::string_view::npos ? std::string_view() : what.substr(blank + 1);
    }
    WrapWords(h, words);
    words.clear();
    for (std::string_view option : c.options) words.push_back("--" + std::string(option));
    if (c.paged) words.emplace_back("--paged");
    WrapWords(h, words);
  }
  return h.str();
}

}  // namespace kav
