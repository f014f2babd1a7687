/*
 * Runs one statement import from its arguments to its exit status. Parse checks the options, then
 * Run locks the ledger, sets up a session without a screen, logs the user in and checks access
 * before it reads the statement. The review that comes back holds the statement's lines, the
 * unpresented items and the proposals that join them; both printers and the applying step work
 * from that one review. The listing is built before anything is applied and printed only after
 * applying has succeeded. Code after a RefuseCommand call relies on that call not returning.
 */
#include "app/kav_import.h"

#include <filesystem>
#include <istream>
#include <ostream>
#include <sstream>

#include "app/command_login.h"
#include "app/startup.h"
#include "banking/banking_menu.h"
#include "banking/statement_import.h"
#include "ledger/file_set.h"
#include "platform/storage/data_dir_lock.h"
#include "platform/terminal/headless_console.h"
#include "platform/values/cp437.h"
#include "platform/values/error.h"
#include "platform/values/text.h"
#include "shell/access_window.h"
#include "shell/letter_menu.h"
#include "shell/session.h"
#include "shell/system_table.h"
#include "shell/terminate.h"

namespace kav {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProgram = "kav-import";

// Unless help is set, Parse hands this on only with both paths given and a bank from 1 to 99, so
// Run does not check them again.
struct CommandLine {
  std::string dir, file;
  int bank = 0;
  bool csv = false;
  bool apply_sure = false;
  bool accept_account = false;
  bool password_stdin = false;
  bool help = false;
};

// Options are checked before the two paths, so a wrong --format value is refused even beside
// --help, while --help alone needs neither paths nor a bank.
CommandLine Parse(const std::vector<std::string>& args) {
  CommandLine cl;
  bool bank_given = false;
  // The first list holds the options that stand alone, the second those that take a value. A new
  // option needs its name here and a branch in the loop.
  const CommandArgs split =
      SplitCommandLine(args, {"help", "password-stdin", "apply-sure", "accept-account"},
                       {"format", "bank"}, kProgram);
  const std::vector<std::string>& positional = split.positional;
  for (const CommandArgs::Option& option : split.options) {
    const std::string& name = option.name;
    const std::string* value = &option.value;
    auto flag = [](bool& on) { on = true; };
    auto needed = [value] { return *value; };
    if (name == "help") {
      flag(cl.help);
    } else if (name == "password-stdin") {
      flag(cl.password_stdin);
    } else if (name == "apply-sure") {
      flag(cl.apply_sure);
    } else if (name == "accept-account") {
      flag(cl.accept_account);
    } else if (name == "format") {
      const std::string f = needed();
      if (f != "text" && f != "csv") RefuseCommand("--format takes text or csv");
      cl.csv = f == "csv";
    } else if (name == "bank") {
      const std::string b = needed();
      // The length and digit tests come first so that std::stoi cannot throw. "07" gives bank 7,
      // "00" is refused as zero and "100" for its length.
      if (b.empty() || b.size() > 2 || b.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(b) == 0) {
        RefuseCommand("--bank takes a bank number, 1 to 99");
      }
      cl.bank = std::stoi(b);
      bank_given = true;
    }
  }
  if (cl.help) return cl;
  if (positional.size() != 2 || !bank_given) {
    RefuseCommand("usage: kav-import DIR FILE --bank N [options] (--help lists them)");
  }
  cl.dir = positional[0];
  cl.file = positional[1];
  return cl;
}

// Names, references and narrations stay in code page 437 until they are printed. Conversion comes
// before quoting or padding, so those work on the text as it will appear.
std::string Utf8(std::string_view cp437) { return Cp437ToUtf8(cp437); }

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a "b", c becomes "a ""b"", c".
std::string Csv(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out + "\"";
}

// Never cuts: text already at the width or longer comes back whole and pushes the later columns
// right.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// The order matters: an applied line is reported as such whatever its proposals. As the listing is
// built before this run applies anything, "applied" comes from the review and not from
// --apply-sure.
std::string Status(const ReviewLine& l) {
  if (l.applied) return "applied";
  if (l.match.proposals.empty()) return "unmatched";
  return l.match.HasSure() ? "sure" : "likely";
}

// Each statement line takes one row, followed by its status alone or by one row per proposal with
// the reason and all the items it joins.
void PrintText(const StatementReview& r, std::ostream& out) {
  out << r.file_name << ": " << StatementFormatName(r.format) << " statement of account "
      << Utf8(r.account.empty() ? "(none named)" : r.account) << ", for bank " << r.bank << " "
      << Utf8(r.bank_name) << "\n";
  if (!r.account_warning.empty()) out << "Warning: " << Utf8(r.account_warning) << "\n";
  if (r.other_statements > 0) {
    out << r.other_statements << " statement(s) of other accounts left out\n";
  }
  if (r.closing) {
    out << "Closing balance " << ToString(*r.closing) << " on " << IsoDate(r.closing_date) << "\n";
  }
  out << "\nLine  Date            Amount  Cheque  Reference     Text\n";
  for (size_t i = 0; i < r.lines.size(); ++i) {
    const ReviewLine& l = r.lines[i];
    std::ostringstream row;
    row << Padded(std::to_string(i + 1), 6) << Padded(IsoDate(l.line.date), 10);
    const std::string amount = ToString(l.line.amount);
    // Right-aligns the amount in 12 characters: one of 6 characters gets 6 spaces. The size test
    // keeps the unsigned subtraction from wrapping on a longer amount.
    row << std::string(amount.size() < 12 ? 12 - amount.size() : 0, ' ') << amount << "  "
        << Padded(l.line.cheque, 8) << Padded(Utf8(l.line.reference).substr(0, 12), 14)
        << Utf8(l.line.text).substr(0, 40);
    out << row.str() << "\n";
    const std::string status = Status(l);
    if (l.applied || l.match.proposals.empty()) {
      out << "      " << status << "\n";
      continue;
    }
    for (const Proposal& p : l.match.proposals) {
      out << "      " << (p.confidence == Confidence::kSure ? "sure  " : "likely") << "  "
          << Utf8(p.reason) << ":";
      // A proposal holds indexes into the items of the same review, not the items themselves, so
      // the two must be kept together.
      for (size_t item : p.items) {
        const UnpresentedItem& it = r.items[item];
        out << " " << ItemTableWord(it.table) << " " << Utf8(std::string(Trim(it.ref))) << " "
            << IsoDate(it.date) << " " << ToString(it.amount);
      }
      out << "\n";
    }
  }
}

// Writes one row per item, repeating the statement line's fields: a line with proposals of one and
// three items takes four rows. The proposal number tells which rows belong together.
void PrintCsv(const StatementReview& r, std::ostream& out) {
  out << "line,date,amount,cheque,reference,bank_id,text,status,proposal,reason,item,"
         "item_ref,item_date,item_amount,item_narration\n";
  for (size_t i = 0; i < r.lines.size(); ++i) {
    const ReviewLine& l = r.lines[i];
    const std::string head = std::to_string(i + 1) + "," + IsoDate(l.line.date) + "," +
                             ToString(l.line.amount) + "," + Csv(l.line.cheque) + "," +
                             Csv(Utf8(l.line.reference)) + "," + Csv(Utf8(l.line.bank_id)) + "," +
                             Csv(Utf8(l.line.text)) + ",";
    if (l.applied || l.match.proposals.empty()) {
      // Seven commas leave the seven columns after the status empty, so the row keeps the 15
      // columns of the heading.
      out << head << Status(l) << ",,,,,,,\n";
      continue;
    }
    for (size_t p = 0; p < l.match.proposals.size(); ++p) {
      const Proposal& prop = l.match.proposals[p];
      for (size_t item : prop.items) {
        const UnpresentedItem& it = r.items[item];
        // The status here is the proposal's own confidence, so one line can show "sure" in some
        // rows and "likely" in others.
        out << head << (prop.confidence == Confidence::kSure ? "sure" : "likely") << "," << p + 1
            << "," << Csv(Utf8(prop.reason)) << "," << ItemTableWord(it.table) << ","
            << Csv(Utf8(std::string(Trim(it.ref)))) << "," << IsoDate(it.date) << ","
            << ToString(it.amount) << "," << Csv(Utf8(it.narr)) << "\n";
      }
    }
  }
}

int Run(const CommandLine& cl, KavImportIo& io) {
  std::error_code ec;
  // With the error code, a path that cannot be examined is refused like a missing one instead of
  // throwing.
  if (!fs::is_directory(cl.dir, ec)) RefuseCommand("data directory not found: " + cl.dir);
  // One program per ledger, as kav: taken before anything in it is read.
  const DataDirLock lock = DataDirLock::TryLock(cl.dir);
  // A busy ledger is refused at once rather than waited for. The lock object lives to the end of
  // Run, so it also covers the applying step.
  if (lock.in_use()) RefuseCommand(lock.InUseMessage());

  // The clock is moved out of io, so one KavImportIo serves one run.
  Session s(cl.dir, std::make_unique<HeadlessConsole>(), std::move(io.clock));
  UsePrivateWorkDir(s);
  SETVER(s);
  s.USEPATH = cl.dir;
  INITIAL(s);
  s.PROJID = 1;
  s.files = FALIASES(s.PROJID);
  // Tested before the password is read, so nobody is asked to log in to a directory without a
  // ledger.
  if (!HasSystemRecord(s)) RefuseCommand("Missing Ledger files");

  LogInReader(s,
              CheckLogInPassword(s, ReadLogInPassword(cl.password_stdin, io.in, io.ask_password)));
  // As the main menu does: a session date outside the open period leaves
  // the ledger read-only, and the import with it.
  ACCESSWIND(s);
  // The result is dereferenced at once, so the banking menu must keep an entry under the letter I.
  const ReportRow& import = *FindByLetter(BankingMenuEntries(), "I");
  // A blank means no access and 'W' write access; any other letter gets past the first test and is
  // refused by the second.
  const char access = MenuAccess(s, 'K', import.letter, import.access);
  if (access == ' ') RefuseCommand("No access allowed");
  // As the import screen: it marks items, so it needs the reconciliation's
  // write access, listing included.
  if (access != 'W') RefuseCommand("Action not allowed");

  ReviewRead read = ReviewStatementFile(s, cl.bank, cl.file);
  if (!read.ok()) RefuseCommand(read.error);
  // This refers into `read`, which must therefore outlive every use of it below.
  const StatementReview& r = *read.review;
  // A warning about the account stops only a run that would apply matches; a plain listing goes
  // ahead.
  if (cl.apply_sure && !r.account_warning.empty() && !cl.accept_account) {
    const std::string hint = " (--accept-account applies it)";
    // The hint is added only if the whole message fits in 79 characters. The program name takes
    // 10, the hint 30 and the allowance 2, so a warning of up to 37 characters gets it.
    RefuseCommand(r.account_warning.size() + hint.size() + kProgram.size() + 2 <= 79
                      ? r.account_warning + hint
                      : r.account_warning);
  }
  // Held in memory so that a refusal while applying leaves standard output empty.
  std::ostringstream listing;
  if (cl.csv) {
    PrintCsv(r, listing);
  } else {
    PrintText(r, listing);
  }
  std::string applied_line;
  if (cl.apply_sure) {
    // Only the sure matches are passed on; likely ones are listed and left for the user to decide.
    const ApplyOutcome done = ApplyConfirmations(s, r, SureConfirmations(r));
    if (!done.ok()) RefuseCommand(done.error);
    applied_line = "Applied " + std::to_string(done.lines) +
                   " line(s): " + std::to_string(done.items) + " item(s) marked presented\n";
  }
  io.out << listing.str();
  if (!cl.csv && cl.apply_sure) io.out << "\n" << applied_line;
  // Flushing first brings out a failure still hidden in the buffer. Any marks are already made by
  // now, so a refusal here concerns the output alone.
  io.out.flush();
  if (!io.out) RefuseCommand("cannot write to standard output");
  // With CSV the summary goes to the error stream, so standard output holds nothing but rows.
  if (cl.csv && cl.apply_sure) io.err << applied_line;
  return 0;
}

}  // namespace

// Parsing happens inside the function given to RunCommand, so a refused option is handled like a
// refusal in Run. Help is answered before the ledger is locked or opened.
int RunKavImport(const std::vector<std::string>& args, KavImportIo& io) {
  return RunCommand(kProgram, io.err, [&] {
    const CommandLine cl = Parse(args);
    if (cl.help) {
      io.out << KavImportHelp();
      return 0;
    }
    return Run(cl, io);
  });
}

// This text is kept by hand: a change to the options in Parse has to be made here as well.
std::string KavImportHelp() {
  return "usage: kav-import DIR FILE --bank N [options]\n"
         "\n"
         "Reads the bank statement FILE (OFX, QFX, camt.053, MT940, or CSV in the\n"
         "layout kept for the bank) for bank N of the ledger in DIR, and prints its\n"
         "lines with the unpresented items each is matched with, and why. The\n"
         "password is asked on the terminal; the user needs write access to bank\n"
         "reconciliation (banking menu G), as the import screen does.\n"
         "\n"
         "Options:\n"
         "  --bank N           the bank of the ledger the statement is for\n"
         "  --format text|csv  the listing as text (default) or one CSV row per item\n"
         "  --apply-sure       mark the items of the sure matches presented\n"
         "  --accept-account   apply even when the statement names another account\n"
         "  --password-stdin   read the password from the first line of standard input\n"
         "  --help             this text\n";
}

}  // namespace kav
