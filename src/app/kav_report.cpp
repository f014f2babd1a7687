#include "app/kav_report.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <system_error>

#include "app/command_login.h"
#include "app/html_report.h"
#include "app/kav_report_output.h"
#include "app/pdf_of.h"
#include "app/report_commands.h"
#include "app/report_sheets.h"
#include "app/startup.h"
#include "app/xlsx_report.h"
#include "ledger/file_set.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/file_store.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "platform/values/text.h"
#include "shell/access_window.h"
#include "shell/console_io.h"
#include "shell/damaged_tables.h"
#include "shell/password_hash.h"
#include "shell/passwords.h"
#include "shell/printout_folder.h"
#include "shell/printout_pdf_settings.h"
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

enum class Format { kText, kPrn, kCsv, kXlsx, kPdf, kHtml };

struct CommandLine {
  std::string dir;
  std::string report;
  Format format = Format::kText;
  std::string out;  // empty: the output stream
  std::string date;
  bool password_stdin = false;
  bool help = false;
  std::optional<Paper> paper;  // --paper; the ledger's by its date style without
  std::string pdf_of;          // --pdf-of: a job of a spool folder
  ReportOptions options;
};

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
  const CommandArgs split = SplitCommandLine(args, {"password-stdin", "paged", "help"});
  const std::vector<std::string>& positional = split.positional;
  for (const CommandArgs::Option& option : split.options) {
    const std::string& name = option.name;
    const std::string* value = &option.value;
    if (IsCommonFlag(name)) {
      if (name == "password-stdin") cl.password_stdin = true;
      if (name == "paged") cl.options.paged = true;
      if (name == "help") cl.help = true;
      continue;
    }
    if (name == "format") {
      if (*value == "text") {
        cl.format = Format::kText;
      } else if (*value == "prn") {
        cl.format = Format::kPrn;
      } else if (*value == "csv") {
        cl.format = Format::kCsv;
      } else if (*value == "xlsx") {
        cl.format = Format::kXlsx;
      } else if (*value == "pdf") {
        cl.format = Format::kPdf;
      } else if (*value == "html") {
        cl.format = Format::kHtml;
      } else {
        RefuseCommand("--format takes text, prn, csv, xlsx, pdf or html");
      }
    } else if (name == "out") {
      cl.out = *value;
    } else if (name == "paper") {
      Paper paper;
      if (!ParsePaper(*value, paper)) RefuseCommand("--paper takes a4 or letter");
      cl.paper = paper;
    } else if (name == "pdf-of") {
      cl.pdf_of = *value;
    } else if (name == "date") {
      cl.date = *value;
    } else {
      report_options.emplace_back(name, *value);
    }
  }
  if (cl.help) return cl;
  if (!cl.pdf_of.empty()) {
    if (positional.size() > 1) RefuseCommand("usage: kav-report --pdf-of JOB [DIR] [--out FILE]");
    if (cl.format != Format::kText && cl.format != Format::kPdf) {
      RefuseCommand("--pdf-of gives a PDF only");
    }
    if (!positional.empty()) cl.dir = positional[0];
    if (!report_options.empty())
      RefuseCommand("--pdf-of takes no option --" + report_options[0].first);
    return cl;
  }
  if (cl.paper && cl.format != Format::kPdf) RefuseCommand("--paper is for --format pdf only");
  if (positional.size() != 2)
    RefuseCommand("usage: kav-report DIR REPORT [options] (--help lists them)");
  cl.dir = positional[0];
  cl.report = positional[1];
  const ReportCommand* c = FindReportCommand(cl.report);
  if (c == nullptr)
    RefuseCommand("unknown report " + cl.report + " (kav-report --help lists them)");
  if (cl.options.paged && !c->paged) RefuseCommand(cl.report + " has no option --paged");
  for (auto& [name, value] : report_options) {
    if (!ReportTakes(*c, name)) RefuseCommand(cl.report + " has no option --" + name);
    if (!cl.options.typed.emplace(name, value).second) RefuseCommand("--" + name + " given twice");
  }
  return cl;
}

// A piece at a time, each write checked: a file inserted whole (`to <<
// in.rdbuf()`) reports no failure once part of it was written, so a closed
// pipe or a full disk would pass for a report delivered.
void CopyFile(const fs::path& from, std::ostream& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) RefuseCommand("cannot read the printout " + from.filename().string());
  std::string buffer(64 * 1024, '\0');
  while (to && in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())),
         in.gcount() > 0 && to) {
    to.write(buffer.data(), in.gcount());
  }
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
std::vector<fs::path> Produce(Session& s, const ReportCommand& c, const CommandLine& cl,
                              std::string& failed) {
  const fs::path csv = s.work_dir.root() / "REPORT.CSV";
  std::ofstream csv_out;
  std::optional<CsvRows> rows;
  if (cl.format == Format::kCsv) {
    csv_out.open(csv, std::ios::binary | std::ios::trunc);
    if (!csv_out) RefuseCommand("cannot make the work file " + csv.string());
    rows.emplace(csv_out);
    s.rows = &*rows;
    s.printer.set_discard(true);
  }
  // A sheet per print job, written as the report prints; the jobs' bytes
  // are wanted only for their titles, which the printer keeps.
  const fs::path workbook = s.work_dir.root() / "REPORT.XLSX";
  std::optional<XlsxRows> sheets;
  if (cl.format == Format::kXlsx) {
    sheets.emplace(s.printer, PrinterControlStrings(s), workbook, s.work_dir.root(), cl.report,
                   s.date_style);
    s.rows = &*sheets;
    s.printer.set_discard(true);
  }
  // A table per print job: the jobs are printed, for their titles.
  std::optional<JobRows> job_rows;
  if (cl.format == Format::kHtml) {
    job_rows.emplace(s.printer, s.work_dir.root());
    s.rows = &*job_rows;
  }
  if (NOPRINTER(s)) RefuseCommand("cannot write the printout in " + s.printer.spool_dir().string());
  const Refusal refused = c.run(s, cl.options);
  SetDevicePrinter(s, false);
  s.rows = nullptr;
  if (refused && !c.delivers_when_refused) RefuseCommand(refused.message);
  if (refused) failed = refused.message;
  if (cl.format == Format::kCsv) {
    csv_out.close();
    if (!csv_out) RefuseCommand("cannot write the work file " + csv.string());
    return {csv};
  }
  if (sheets) {
    if (sheets->Finish() == 0) RefuseCommand(cl.report + " printed nothing");
    return {workbook};
  }
  if (job_rows) {
    const std::vector<JobSheet> tables = job_rows->Sheets(s.printer.spool_dir());
    if (tables.empty()) RefuseCommand(cl.report + " printed nothing");
    const fs::path made = s.work_dir.root() / "REPORT.HTM";
    WriteHtmlPage(made, cl.report, job_rows->columns(), tables, s.date_style);
    return {made};
  }
  if (cl.format == Format::kPdf) {
    const std::vector<fs::path> jobs = JobsOf(s, Format::kPrn);
    if (jobs.empty()) RefuseCommand(cl.report + " printed nothing");
    const fs::path made = s.work_dir.root() / "REPORT.PDF";
    WritePrintoutPdf(jobs, PrinterCodesOf(s), cl.paper.value_or(PaperOf(s)), made);
    return {made};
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
      RefuseCommand("cannot write the report to standard output");
    }
    return;
  }
  if (std::string failed = WriteOutput(cl.out, cl.dir, produced); !failed.empty()) {
    RefuseCommand(std::move(failed));
  }
}

int Run(const CommandLine& cl, KavReportIo& io) {
  const ReportCommand& c = *FindReportCommand(cl.report);
  CheckLedgerDir(cl.dir);
  const WriteProtection protect(cl.dir);
  if (!cl.out.empty()) {
    if (std::string refused = OutputRefusal(cl.out, cl.dir); !refused.empty())
      RefuseCommand(refused);
  }
  ReaderRun run(cl.dir, io.work_dir, cl.date, std::move(io.clock));
  // Asked before anything is locked: the prompt can wait as long as it likes.
  const PasswordCheck who = run.AskPassword(cl.password_stdin, io.in, io.ask_password);

  std::vector<fs::path> produced;
  std::string failed;  // a check's verdict, said once its findings are out
  // Shared with other readers, and waited for by every change kav applies:
  // taken once the change being applied, if any, is whole, and held while
  // the ledger and the report's tables are read and the report is made, in
  // steps that let a change through and start the report again when it
  // changed what was read; never held while this run waits for anything or
  // delivers the report.
  run.Read(who, c, [&](Session& s) {
    failed.clear();
    produced = Produce(s, c, cl, failed);
  });
  Deliver(produced, cl, io);
  if (!failed.empty()) {
    io.err << kProgram << ": " << failed << "\n";
    return 1;
  }
  return 0;
}

// --pdf-of: the PDF is made in a work folder of its own, then delivered as
// a report is.
int RunPdfOf(const CommandLine& cl, KavReportIo& io) {
  std::error_code ec;
  fs::path work = io.work_dir;
  if (work.empty()) {
    std::string pattern = (fs::temp_directory_path(ec) / "kav-report-XXXXXX").string();
    if (ec || mkdtemp(pattern.data()) == nullptr)
      RefuseCommand("cannot make a private work folder");
    work = pattern;
  }
  struct Cleanup {
    fs::path folder;
    bool own;
    ~Cleanup() {
      std::error_code ec;
      if (own)
        fs::remove_all(folder, ec);
      else
        fs::remove(folder / "PRINTOUT.PDF", ec);
    }
  } cleanup{work, io.work_dir.empty()};
  const fs::path made = work / "PRINTOUT.PDF";
  CommandLine delivered = cl;
  delivered.dir = MakePdfOf(cl.pdf_of, cl.dir, cl.paper, std::move(io.clock), made).string();
  Deliver({made}, delivered, io);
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
  return RunCommand(kProgram, io.err, [&] {
    const CommandLine cl = Parse(args);
    if (cl.help) {
      io.out << KavReportHelp();
      return 0;
    }
    if (!cl.pdf_of.empty()) return RunPdfOf(cl, io);
    return Run(cl, io);
  });
}

std::string KavReportHelp() {
  std::ostringstream h;
  h << "usage: kav-report DIR REPORT [options]\n"
       "       kav-report --pdf-of PRINTOUT/KAVnnnnn [DIR] [--out FILE] [--paper P]\n"
       "\n"
       "Prints one report of the ledger in DIR, as the menu prints it, without\n"
       "changing anything in DIR. The password is asked on the terminal.\n"
       "\n"
       "Options of every report:\n"
       "  --format text|prn|csv  the printout's readable copy (default), the\n"
       "                         printer's bytes, or one CSV row per printed line\n"
       "  --format xlsx          a workbook: a sheet per printout, a row per line\n"
       "  --format pdf           the printed pages as PDF\n"
       "  --format html          one web page: the report as a table\n"
       "  --paper a4|letter      the paper of a PDF (default A4 for DD/MM/YY dates,\n"
       "                         US Letter for MM/DD/YY)\n"
       "  --out FILE             write to FILE instead of standard output: never a\n"
       "                         link or a file of DIR; a file there is replaced\n"
       "                         only by a whole report\n"
       "  --pdf-of JOB           the PDF of a printout of a spool folder, such as\n"
       "                         DIR/PRINTOUT/KAV00012, with the printer codes of\n"
       "                         its ledger (DIR, or the one that holds the folder)\n"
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
