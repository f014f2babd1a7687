#include "app/kav_export.h"

#include <cerrno>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <system_error>

#include "app/command_login.h"
#include "app/kav_report_output.h"
#include "app/private_run.h"
#include "app/report_commands.h"
#include "platform/storage/file_store.h"
#include "platform/values/error.h"
#include "reports/journal_export.h"
#include "reports/transactions_report.h"
#include "shell/report_arguments.h"
#include "shell/session.h"
#include "shell/terminate.h"

namespace kav {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProgram = "kav-export";
// Whose access the journal needs: it shows what that report shows.
constexpr std::string_view kAccessOf = "transactions";

struct CommandLine {
  std::string dir;
  std::optional<JournalFormat> format;
  std::string start, finish, out, date;
  std::string commodity = "USD";
  bool password_stdin = false;
  bool help = false;
};

CommandLine Parse(const std::vector<std::string>& args) {
  CommandLine cl;
  const CommandArgs split =
      SplitCommandLine(args, {"password-stdin", "help"},
                       {"format", "start", "finish", "out", "date", "commodity"}, kProgram);
  const std::vector<std::string>& positional = split.positional;
  for (const CommandArgs::Option& option : split.options) {
    const std::string& name = option.name;
    const std::string* value = &option.value;
    if (name == "password-stdin" || name == "help") {
      (name == "help" ? cl.help : cl.password_stdin) = true;
      continue;
    }
    if (name == "format") {
      if (*value == "journal-csv") {
        cl.format = JournalFormat::kCsv;
      } else if (*value == "ledger") {
        cl.format = JournalFormat::kLedger;
      } else if (*value == "beancount") {
        cl.format = JournalFormat::kBeancount;
      } else {
        RefuseCommand("--format takes journal-csv, ledger or beancount");
      }
    } else if (name == "start") {
      cl.start = *value;
    } else if (name == "finish") {
      cl.finish = *value;
    } else if (name == "out") {
      cl.out = *value;
    } else if (name == "date") {
      cl.date = *value;
    } else if (name == "commodity") {
      if (!IsCommodityCode(*value)) {
        RefuseCommand("--commodity takes capitals and digits, such as USD");
      }
      cl.commodity = *value;
    }
  }
  if (cl.help) return cl;
  if (positional.size() != 1) RefuseCommand("usage: kav-export DIR --format FORMAT [options]");
  if (!cl.format) RefuseCommand("--format is needed: journal-csv, ledger or beancount");
  cl.dir = positional[0];
  return cl;
}

// The range as the detail transactions report's form takes it: its
// defaults (the calendar's first day to the end of its last period), dates
// in the ledger's style or YYYY-MM-DD, a range given backwards turned round.
JournalRange RangeOf(const Session& s, const CommandLine& cl) {
  std::map<std::string, std::string> typed;
  if (!cl.start.empty()) typed["start"] = cl.start;
  if (!cl.finish.empty()) typed["finish"] = cl.finish;
  ReportParams p = DefaultReportParams(s, kTransactionsSpec.ranges);
  if (Refusal refused = FillReportForm(s, kTransactionsSpec, p, typed)) {
    RefuseCommand(refused.message);
  }
  JournalRange r;
  r.start = p.SDATE;
  r.finish = p.EDATE;
  r.commodity = cl.commodity;
  return r;
}

// The journal from the work file to the output: standard output, or --out
// as kav-report writes it (app/kav_report_output.h).
void Deliver(const fs::path& made, const CommandLine& cl, KavExportIo& io) {
  if (!cl.out.empty()) {
    if (std::string failed = WriteOutput(cl.out, cl.dir, {made}, kProgram); !failed.empty()) {
      RefuseCommand(std::move(failed));
    }
    return;
  }
  std::ifstream in(made, std::ios::binary);
  if (!in) RefuseCommand("cannot read the work file " + made.string());
  // A piece at a time, each write checked: a stream inserted whole reports
  // no failure once part of it was written.
  std::string buffer(64 * 1024, '\0');
  while (io.out && in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())),
         in.gcount() > 0 && io.out) {
    io.out.write(buffer.data(), in.gcount());
  }
  io.out.flush();
  if (!io.out) {
    // A reader that closed the pipe early (`| head`) took what it wanted.
    if (errno == EPIPE) throw ClosedOutput{};
    RefuseCommand("cannot write the journal to standard output");
  }
}

int Run(const CommandLine& cl, KavExportIo& io) {
  const ReportCommand& access = *FindReportCommand(kAccessOf);
  CheckLedgerDir(cl.dir);
  const WriteProtection protect(cl.dir);
  if (!cl.out.empty()) {
    if (std::string refused = OutputRefusal(cl.out, cl.dir, kProgram); !refused.empty()) {
      RefuseCommand(std::move(refused));
    }
  }
  ReaderRun run(cl.dir, io.work_dir, cl.date, std::move(io.clock));
  // Asked before anything is locked: the prompt can wait as long as it likes.
  const PasswordCheck who = run.AskPassword(cl.password_stdin, io.in, io.ask_password);

  // Shared with other readers and waited for by every change kav applies,
  // from the first table read until the journal is made, in steps that let
  // a change through and write the journal again when it changed the ledger.
  fs::path made;
  JournalRange range;
  int64_t lines = 0;
  run.Read(who, access, [&](Session& s) {
    range = RangeOf(s, cl);
    made = s.work_dir.root() / "JOURNAL.TXT";
    std::ofstream out(made, std::ios::binary | std::ios::trunc);
    if (!out) RefuseCommand("cannot make the work file " + made.string());
    lines = WriteJournal(s, *cl.format, range, out);
    out.close();
    if (!out) RefuseCommand("cannot write the work file " + made.string());
  });
  const Session& s = run.session();
  if (lines == 0) {
    RefuseCommand("no posted line from " + DTOC(range.start, s.date_style) + " to " +
                  DTOC(range.finish, s.date_style));
  }
  Deliver(made, cl, io);
  return 0;
}

}  // namespace

int RunKavExport(const std::vector<std::string>& args, KavExportIo& io) {
  return RunCommand(kProgram, io.err, [&] {
    const CommandLine cl = Parse(args);
    if (cl.help) {
      io.out << KavExportHelp();
      return 0;
    }
    return Run(cl, io);
  });
}

std::string KavExportHelp() {
  return "usage: kav-export DIR --format journal-csv|ledger|beancount [options]\n"
         "\n"
         "Writes every posted line of the ledger in DIR between two dates as the\n"
         "general journal, without changing anything in DIR. It needs the access of\n"
         "the detail transactions report. The password is asked on the terminal.\n"
         "\n"
         "  --format journal-csv  one CSV row per line (UTF-8), the columns\n"
         "                        date,batch,kind,reference,account,account_name,\n"
         "                        narration1,narration2,debit,credit\n"
         "  --format ledger       a journal for ledger-cli and hledger\n"
         "  --format beancount    a journal for beancount (bean-check)\n"
         "  --start DATE          the first day (default the ledger's first day)\n"
         "  --finish DATE         the last day (default the end of its last period)\n"
         "  --out FILE            write to FILE instead of standard output\n"
         "  --commodity CODE      the commodity of the amounts (default USD)\n"
         "  --date DATE           the session date (default today)\n"
         "  --password-stdin      read the password from the first line of standard input\n"
         "  --help                this text\n"
         "\n"
         "Dates are DD/MM/YY in the ledger's date style, or YYYY-MM-DD. The ledger\n"
         "and beancount journals open with the balances before the first day as one\n"
         "transaction, then one transaction per reference; their accounts are named\n"
         "by code and description. In journal-csv a text that would start with\n"
         "=, +, -, @ has an apostrophe put before it, so a spreadsheet takes it as text.\n";
}

}  // namespace kav
