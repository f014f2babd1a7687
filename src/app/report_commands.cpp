/*
 * Holds the table of reports that the command line can run, and the function behind each entry.
 * Such a function starts from default parameters, puts the typed options over them (through
 * FillReportForm in the reports with a form), returns a Refusal on the first value it cannot take,
 * and then calls the report's print procedure. Framed does this for the reports that share the
 * common form; the account scan, the audit trail and the banking reports have functions of their
 * own. A caller finds an entry with FindReportCommand, takes the access positions from its menu
 * and letter, and then calls its `run`.
 */
#include "app/report_commands.h"

#include "app/main_menu.h"
#include "banking/banking_menu.h"
#include "banking/cheque_books.h"
#include "banking/reconciliation_statements.h"
#include "banking/registers.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"
#include "reports/account_scan.h"
#include "reports/audit_trail_report.h"
#include "reports/batch_report.h"
#include "reports/batch_status.h"
#include "reports/chart_report.h"
#include "reports/level_reports.h"
#include "reports/profit_and_loss_report.h"
#include "reports/report_menu.h"
#include "reports/transactions_report.h"
#include "reports/trial_balance.h"
#include "shell/console_io.h"

namespace kav {
namespace {

// A report of the common frame: its form filled from the options, its
// defaults where none is given, then its printout with Print. ANS, when not
// 0, is the statement choice of the profit and loss report.
template <const ReportSpec* Spec, void (*Print)(Session&, const ReportParams&), char ANS = 0>
Refusal Framed(Session& s, const ReportOptions& o) {
  ReportParams p = DefaultReportParams(s, Spec->ranges);
  // A Refusal tests true when it holds a message, and the `{}` at the end is the empty one that
  // means success. Leaving here keeps the output device as it was and prints nothing.
  if (Refusal refused = FillReportForm(s, *Spec, p, o.typed)) return refused;
  // Both must hold: --paged has no effect on a report whose form does not ask the question.
  p.PAGED = Spec->paged_question && o.paged;
  // The profit and loss statement ('P') and the balance sheet ('B') share one form and one print
  // procedure and differ by this answer alone. With ANS at 0 the default parameters stand.
  if (ANS != 0) p.ANS = std::string(1, ANS);
  SetDevicePrinter(s, true);
  Print(s, p);
  return {};
}

// The profit and loss report prints its totals, which the command line
// does not need.
void PrintStatementsOfAccounts(Session& s, const ReportParams& p) { PrintProfitAndLoss(s, p); }

// The scan has prompts of its own, which `form` ties to `p`. `frame` is there because
// FillReportForm needs the common parameters; PrintAccountScan is given `p`.
Refusal AccountScan(Session& s, const ReportOptions& o) {
  ScanForm form(s);
  ScanParams p;
  ReportParams frame = DefaultReportParams(s, kAccountScanSpec.ranges);
  // The names in the list are the options that answer the scan's own prompts, in the order of the
  // form.
  if (Refusal refused = FillReportForm(s, kAccountScanSpec, frame, o.typed, form.Prompts(p),
                                       {"match", "start", "finish", "from", "to"})) {
    return refused;
  }
  // Accept completes `p` from the answers, so it must come after a successful fill and before the
  // printing.
  form.Accept(p);
  p.PAGED = o.paged;
  SetDevicePrinter(s, true);
  PrintAccountScan(s, p);
  return {};
}

// There is no form here, so the options are read directly. Every name other than "start" is taken
// as the finish date, which relies on the caller letting through just the two options that the
// table lists.
Refusal AuditTrail(Session& s, const ReportOptions& o) {
  AuditTrailParams p;
  for (const auto& [name, value] : o.typed) {
    const Date day = ParseReportDate(value, s.date_style);
    // An empty date is how the parser reports text it cannot read, so it cannot be passed on as an
    // open bound; the message repeats the option and the value as typed.
    if (day.IsEmpty()) return Refusal("--" + name + " " + value + ": Invalid date");
    (name == "start" ? p.start : p.finish) = day;
  }
  // A range typed backwards is turned round: start 5 March and finish 1 March become 1 to 5 March.
  // With one bound missing there is nothing to compare, and the missing one stays empty.
  if (!p.start.IsEmpty() && !p.finish.IsEmpty() && p.finish < p.start) std::swap(p.start, p.finish);
  SetDevicePrinter(s, true);
  PrintAuditTrail(s, p);
  return {};
}

// The verdict is printed whether or not the trail is whole, and the refusal comes afterwards. The
// table entry sets delivers_when_refused for this reason; without it the findings could be dropped
// with the refusal.
Refusal VerifyAuditTrail(Session& s, const ReportOptions&) {
  const TrailVerdict v = VerifyTrail(s);
  SetDevicePrinter(s, true);
  PrintAuditVerdict(s, v);
  // The last verdict line becomes the refusal's message, so VerdictLines must give at least one
  // line for a trail that is not whole.
  if (!v.whole()) return Refusal(VerdictLines(v).back());
  return {};
}

const std::vector<std::string> kUnusedChequeOptions = {"from-bank", "to-bank", "from-cheque",
                                                       "to-cheque"};

// UnusedChequePrompts receives `r`, and `r` is what gets printed. `p` serves the form alone, as
// the report has no use for the common ranges.
Refusal UnusedCheques(Session& s, const ReportOptions& o) {
  UnusedChequeRanges r = DefaultUnusedChequeRanges();
  ReportParams p = DefaultReportParams(s, ReportRanges::kNone);
  const ReportSpec spec = UnusedChequeSpec("", "");
  if (Refusal refused =
          FillReportForm(s, spec, p, o.typed, UnusedChequePrompts(s, r), kUnusedChequeOptions)) {
    return refused;
  }
  SetDevicePrinter(s, true);
  PrintUnusedCheques(s, r);
  return {};
}

// The option `name` taken out of the typed values, or `fallback`.
std::string TakeOption(std::map<std::string, std::string>& typed, const std::string& name,
                       std::string fallback) {
  const auto at = typed.find(name);
  if (at == typed.end()) return fallback;
  // Copied before the erase, which destroys the string in the map. Taking the option out matters
  // as well: what is left in `typed` goes to FillReportForm, which should see just the values of
  // its own prompts.
  std::string value = at->second;
  typed.erase(at);
  return value;
}

// A letter answer given as the screen's letter or as a word ("date" is D).
char LetterOf(const std::string& given, std::string_view letters,
              std::initializer_list<std::pair<std::string_view, char>> words) {
  // A single letter is matched in either case, so "d" gives D, but words must match exactly:
  // "date" gives D and "Date" gives 0. The caller must treat 0 as a refused answer.
  if (given.size() == 1) {
    const char c = UpperAscii(given[0]);
    if (letters.find(c) != std::string_view::npos) return c;
  }
  for (const auto& [word, letter] : words) {
    if (given == word) return letter;
  }
  return 0;
}

// Serves both registers. The letter answers are taken out of the options first, because the kind
// of register decides which prompts the form has; the ranges left over are then filled by the
// form.
Refusal Register(Session& s, const ReportOptions& o, bool deposits) {
  // A working copy, since TakeOption erases from the map and the caller's options are const.
  std::map<std::string, std::string> typed = o.typed;
  RegisterParams p;
  const std::vector<std::string> range_options =
      deposits ? std::vector<std::string>{"from-bank",  "to-bank", "from-deposit",
                                          "to-deposit", "start",   "finish"}
               : std::vector<std::string>{"from-bank", "to-bank", "from-cheque",   "to-cheque",
                                          "start",     "finish",  "from-employee", "to-employee"};
  if (deposits) {
    p.kind = RegisterKind::kDeposits;
  } else {
    // Without --cheques the register is that of the ledger's own cheques.
    const std::string given = TakeOption(typed, "cheques", "G");
    const char kind = LetterOf(given, "GP", {{"gl", 'G'}, {"payroll", 'P'}});
    if (kind == 0) return Refusal("--cheques " + given + ": G (the ledger's) or P (payroll)");
    p.kind = kind == 'P' ? RegisterKind::kPayrollCheques : RegisterKind::kLedgerCheques;
    // The employee range is a prompt of the payroll's register only.
    for (const char* employee : {"from-employee", "to-employee"}) {
      // The option list above holds the employee names for both kinds of cheque, so an employee
      // range given for the ledger's cheques has to be caught here; the message tells the user
      // which option would allow it.
      if (p.kind != RegisterKind::kPayrollCheques && typed.contains(employee)) {
        return Refusal(std::string("--") + employee +
                       " is for the payroll's cheques (--cheques P)");
      }
    }
  }
  const std::string order = TakeOption(typed, "order", "D");
  // A and D mean the same in both registers, but the order by number is P for deposits and C for
  // cheques. So "--order C" gives 0 for deposits and is refused below.
  p.order = deposits ? LetterOf(order, "APD", {{"alpha", 'A'}, {"deposit", 'P'}, {"date", 'D'}})
                     : LetterOf(order, "ACD", {{"alpha", 'A'}, {"cheque", 'C'}, {"date", 'D'}});
  if (p.order == 0) {
    return Refusal("--order " + order + (deposits ? ": A, P or D" : ": A, C or D"));
  }
  p.ranges = DefaultRegisterRanges(s);
  ReportParams frame = DefaultReportParams(s, ReportRanges::kNone);
  const ReportSpec spec{"", 8, "", false, "", 8, 20, ReportRanges::kNone};
  if (Refusal refused = FillReportForm(s, spec, frame, typed, RegisterPrompts(s, p.kind, p.ranges),
                                       range_options)) {
    return refused;
  }
  // Completes the ranges from the answers, according to the kind of register, before they are
  // printed.
  AcceptRegisterRanges(p.kind, p.ranges);
  SetDevicePrinter(s, true);
  PrintRegister(s, p);
  return {};
}

Refusal ChequeRegister(Session& s, const ReportOptions& o) { return Register(s, o, false); }
Refusal DepositRegister(Session& s, const ReportOptions& o) { return Register(s, o, true); }

// The statement balances: one amount for every bank ("1500.00"), or bank by
// bank ("1=1500.00,2=-20.00"); a bank not named takes the amount of the
// bank before it, as the screen offers it again (0.00 for the first). The
// refusal when the text is neither, or names a bank twice.
Refusal ParseStatements(const std::string& text, std::map<int, Money>& by_bank, Money& every) {
  // Built once, as every fault of shape gives the same message. After a refusal `by_bank` may hold
  // the banks read so far, so the caller must not use it.
  const Refusal malformed("--statement " + text + ": an amount, or BANK=AMOUNT,...");
  auto amount = [](std::string_view t, Money& out) {
    // The checks are on length and characters: 1 to 12 of digits, minus and point. VALMONEY then
    // gives the text its value.
    if (t.empty() || t.size() > 12 ||
        t.find_first_not_of("-0123456789.") != std::string_view::npos) {
      return false;
    }
    out = VALMONEY(t);
    return true;
  };
  // Without '=' the whole text is one amount, and `by_bank` stays empty, which is how Statements
  // recognises this form.
  if (text.find('=') == std::string::npos) return amount(text, every) ? Refusal() : malformed;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    // "1=1500.00,2=-20.00" gives the item "1=1500.00" and leaves "2=-20.00"; that has no comma, so
    // `rest` becomes empty and the loop ends after it. A comma at the very end also leaves `rest`
    // empty and is accepted.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const size_t eq = item.find('=');
    // `eq` is also the number of characters in the bank number, so one or two are allowed. With
    // the digit check below, the number lies between 0 and 99 and std::stoi cannot throw.
    if (eq == std::string_view::npos || eq == 0 || eq > 2) return malformed;
    const std::string bank(item.substr(0, eq));
    if (bank.find_first_not_of("0123456789") != std::string::npos) return malformed;
    Money m;
    if (!amount(item.substr(eq + 1), m)) return malformed;
    const int number = std::stoi(bank);
    // emplace leaves an existing entry alone and reports it. The key is the number and not its
    // text, so "1=5,01=6" is refused as bank 1 given twice.
    if (!by_bank.emplace(number, m).second) {
      return Refusal("--statement " + text + ": bank " + std::to_string(number) +
                     " is given twice");
    }
  }
  return {};
}

// The screen asks for each bank's statement balance while it prints; here the callback given to
// PrintStatements answers from the amounts parsed beforehand.
Refusal Statements(Session& s, const ReportOptions& o, bool detail) {
  std::map<std::string, std::string> typed = o.typed;
  const std::string given = TakeOption(typed, "statement", "0.00");
  std::map<int, Money> by_bank;
  Money every;
  if (Refusal refused = ParseStatements(given, by_bank, every)) return refused;
  StatementParams p;
  p.detail = detail;
  ReportParams frame = DefaultReportParams(s, ReportRanges::kNone);
  if (Refusal refused = FillReportForm(s, StatementSpec(detail), frame, typed, StatementPrompts(p),
                                       {"from-bank", "to-bank"})) {
    return refused;
  }
  // Empty means the single amount: a text with '=' has either added at least one bank or been
  // refused.
  const bool one_for_all = by_bank.empty();
  PrintStatements(s, p, [&](int bank, std::string_view, Money& THEAMOUNT) {
    if (one_for_all) {
      THEAMOUNT = every;
    } else if (const auto at = by_bank.find(bank); at != by_bank.end()) {
      // A bank that is not found leaves THEAMOUNT as it came in. With "1=1500.00,3=-20.00", bank 2
      // keeps the 1500.00 of bank 1, and bank 3 gets -20.00.
      THEAMOUNT = at->second;
    }
    return StatementAnswer::kPrint;
  });
  return {};
}

Refusal SummaryStatements(Session& s, const ReportOptions& o) { return Statements(s, o, false); }
Refusal DetailStatements(Session& s, const ReportOptions& o) { return Statements(s, o, true); }

using F = FileNames;

const std::vector<ReportCommand>& Commands() {
  // Built at the first call and not changed afterwards, so spans and pointers into it stay valid
  // until the program ends. The entries are filled by position, so their values must follow the
  // order of ReportCommand's fields; the two flags at the end are false where left out.
  static const std::vector<ReportCommand> commands = {
      {"trial-balance",
       'D',
       'I',
       "every account of a code range, debit and credit columns",
       {"from CODE", "to CODE"},
       false,
       {&F::ACCFILE},
       Framed<&kTrialBalanceSpec, PrintTrialBalance>},
      {"profit-loss",
       'D',
       'J',
       "the profit and loss statement of a code range",
       {"from CODE", "to CODE"},
       true,
       {&F::ACCFILE},
       Framed<&kProfitAndLossSpec, PrintStatementsOfAccounts, 'P'>},
      {"balance-sheet",
       'D',
       'J',
       "the balance sheet of a code range",
       {"from CODE", "to CODE"},
       true,
       {&F::ACCFILE, &F::ABLFILE},
       Framed<&kProfitAndLossSpec, PrintStatementsOfAccounts, 'B'>},
      {"chart",
       'D',
       'A',
       "the chart of accounts of a code range",
       {"from CODE", "to CODE"},
       false,
       {&F::ACCFILE},
       Framed<&kChartSpec, PrintChart>},
      {"batches",
       'D',
       'B',
       "the lines of the batches of a date and batch range",
       {"start DATE", "finish DATE", "from-batch N", "to-batch N"},
       true,
       {&F::BATFILE, &F::TRNFILE, &F::ATNFILE},
       Framed<&kBatchReportSpec, PrintBatchReport>},
      {"batch-status",
       'D',
       'C',
       "the batch numbers of a range by kind: posted, closed or open",
       {"start DATE", "finish DATE", "from-batch N", "to-batch N"},
       false,
       {&F::BATFILE},
       Framed<&kBatchStatusSpec, PrintBatchStatus>},
      {"summary",
       'D',
       'D',
       "the heading balances by reporting level",
       {"from HEADING", "to HEADING"},
       true,
       {&F::ACCFILE, &F::RPLFILE},
       Framed<&kSummaryLevelSpec, PrintSummaryLevels>},
      {"headings",
       'D',
       'E',
       "the sub-heading balances by reporting level, heading totals",
       {"from HEADING-SUB", "to HEADING-SUB"},
       true,
       {&F::ACCFILE, &F::RPLFILE},
       Framed<&kHeadingLevelSpec, PrintHeadingLevels>},
      {"accounts",
       'D',
       'F',
       "the account balances by reporting level, sub-heading and heading "
       "totals",
       {"from CODE", "to CODE"},
       true,
       {&F::ACCFILE, &F::RPLFILE},
       Framed<&kAccountLevelSpec, PrintAccountLevels>},
      {"transactions",
       'D',
       'G',
       "every posted line of a date and account range, by level and "
       "account",
       {"start DATE", "finish DATE", "from CODE", "to CODE"},
       false,
       {&F::TRNFILE, &F::BATFILE, &F::ACCFILE, &F::RPLFILE},
       Framed<&kTransactionsSpec, PrintTransactions>},
      {"account-scan",
       'D',
       'H',
       "the accounts matching a pattern: balance at a period end, or "
       "its change between two",
       {"match PATTERN", "start DATE", "finish DATE", "from CODE", "to CODE"},
       true,
       {&F::ACCFILE, &F::ABLFILE, &F::RPLFILE},
       AccountScan},
      {"unused-cheques",
       'K',
       'C',
       "the runs of unused numbers of the cheque books",
       {"from-bank N", "to-bank N", "from-cheque N", "to-cheque N"},
       false,
       {&F::CHKFILE, &F::BNKFILE},
       UnusedCheques},
      {"cheque-register",
       'K',
       'D',
       "the cheques written, the ledger's own (G) or the payroll's (P)",
       {"cheques G|P", "from-bank N", "to-bank N", "from-cheque N", "to-cheque N", "start DATE",
        "finish DATE", "from-employee KEY", "to-employee KEY", "order A|C|D"},
       false,
       {&F::TRNFILE, &F::ATNFILE, &F::BNKFILE},
       ChequeRegister},
      {"deposit-register",
       'K',
       'H',
       "the bank deposits",
       {"from-bank N", "to-bank N", "from-deposit REF", "to-deposit REF", "start DATE",
        "finish DATE", "order A|P|D"},
       false,
       {&F::TRNFILE, &F::ATNFILE, &F::BNKFILE},
       DepositRegister},
      {"reconciliation-summary",
       'K',
       'E',
       "per bank: the statement balance, the unpresented "
       "totals and the difference",
       {"from-bank N", "to-bank N", "statement AMOUNT|BANK=AMOUNT,..."},
       false,
       {&F::BNKFILE, &F::ACCFILE},
       SummaryStatements},
      {"reconciliation-detail",
       'K',
       'F',
       "per bank: every unpresented item and the difference",
       {"from-bank N", "to-bank N", "statement AMOUNT|BANK=AMOUNT,..."},
       false,
       {&F::BNKFILE, &F::ACCFILE, &F::BRDFILE, &F::BRCFILE, &F::BRBFILE},
       DetailStatements},
      {"audit-trail",
       'L',
       'F',
       "who changed what and when, with old and new values; the manager only",
       {"start DATE", "finish DATE"},
       false,
       {},
       AuditTrail,
       true},
      {"verify",
       'L',
       'F',
       "checks the audit trail's chain and every posted batch's seal; exit 1 when "
       "it is not whole; the manager only",
       {},
       false,
       {},
       VerifyAuditTrail,
       true,
       true},
  };
  return commands;
}

}  // namespace

std::span<const ReportCommand> ReportCommands() { return Commands(); }

// The name must match exactly, case included. The pointer leads into the static table, so the
// caller does not own it.
const ReportCommand* FindReportCommand(std::string_view name) {
  for (const ReportCommand& c : Commands()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

int MenuAccessPosition(const ReportCommand& c) {
  for (const MainMenuEntry& e : MainMenuEntries()) {
    if (e.letter == c.menu) return e.access;
  }
  // Positions count from 1, so 0 stands for a menu letter that the main menu does not have.
  return 0;
}

int ReportAccessPosition(const ReportCommand& c) {
  // Every menu other than 'K' uses the offset of the reports menu. The trial balance, letter I, is
  // 8 letters after A and gets 8 + 13 = 21; the unused cheques, letter C in the banking menu, get
  // 2 + 24 = 26.
  const int offset = c.menu == 'K' ? kBankingMenuAccessOffset : kReportMenuAccessOffset;
  return c.letter - 'A' + offset;
}

}  // namespace kav
