/*
 * Asks for the ranges and order of the cheque and deposit registers and prints them with a total
 * per bank and a grand total. CHKUSREP and DEPUSREP fill a RegisterParams through the form and the
 * order question, switch output to the printer and call PrintRegister. That has
 * SelectRegisterLines build the ordered work table, sets up the headings and lets
 * RegisterReport::Print walk the lines. The lines must arrive grouped by bank, since the totals
 * hang on the change of bank.
 */
#include "banking/registers.h"

#include <utility>
#include <vector>

#include "banking/item_text.h"
#include "banking/letter_answer.h"
#include "banking/register_lines.h"
#include "ledger/bank_record.h"
#include "ledger/formatting.h"
#include "ledger/transaction_line.h"
#include "platform/values/compare.h"
#include "platform/terminal/form_binding.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/report_frame.h"
#include "shell/report_page.h"
#include "shell/report_rows.h"
#include "shell/work_files.h"

namespace kav {
namespace {

constexpr std::string_view kNumberPicture = "999999";
constexpr std::string_view kTotalRule = "-----------";
// Where the amount of a line falls: date 8, reference 6 and two narrations of 25, with gaps of 1,
// 1, 1 and 2, make 69. The total captions start at 63 and 58 so that their figures land here too.
constexpr int kAmountCol = 69;
constexpr size_t kNarrationWidth = 25;

// What differs between the two registers on paper.
struct RegisterPaper {
  std::string title;      // PRTITLE
  std::string range_end;  // row 4 after the banks
  std::string dates;      // row 5
  std::string heads;      // row 7
  // Whether a form feed is sent even when no line was found and no page was begun.
  bool eject_always = true;
};

class RegisterReport {
 public:
  RegisterReport(Session& s, const ReportSpec& spec, RegisterPaper paper)
      : s_(s),
        pages_(s, spec),
        paper_(std::move(paper)),
        banks_(Table::Open(s.dir, s.files.BNKFILE)) {}

  void Print(Table& lines);

 private:
  void Heading();
  void BankLine(int bank);
  void LineOf(const TransactionLine& line);
  void BankTotal();

  Session& s_;
  ReportPages pages_;
  RegisterPaper paper_;
  Table banks_;
  // Cleared by BankLine, raised by LineOf and added to grand_total_ by BankTotal, so those three
  // must run in that order for each bank.
  Money bank_total_;
  Money grand_total_;
};

void RegisterReport::Heading() {
  PRTITLE(s_, paper_.title, pages_.PAGE);
  Say(s_, 4, 0, paper_.range_end);
  Say(s_, 5, 0, paper_.dates);
  Say(s_, 7, 0, paper_.heads);
  Say(s_, 8, 0,
      "-------- ------ ------------------------- "
      "-------------------------  -----------");
  pages_.LINE = 9;
  ++pages_.PAGE;
}

void RegisterReport::BankLine(int bank) {
  // The record is read only after LocateBank has found it; a bank missing from the file prints 25
  // blanks for its name, and its lines are still listed.
  const std::string description =
      LocateBank(banks_, bank) ? BankRecord::Read(banks_).BNKDESCRIP : std::string(25, ' ');
  Say(s_, pages_.LINE, 0, s_.PRED + STR(bank, 2) + "  " + s_.PGRN + description + s_.PBLK);
  RowOut(s_, {"bank", std::to_string(bank), RowText(description), "", "", "", "", ""});
  ++pages_.LINE;
  bank_total_ = Money();
}

// Narration 2 is printed in the 25 columns its head gives it, so that the
// amounts stand under the head and the totals.
void RegisterReport::LineOf(const TransactionLine& line) {
  std::string narration2 = line.TRNNARR2;
  narration2.resize(kNarrationWidth, ' ');
  std::string ref = line.TRNREF;
  ref.resize(6, ' ');
  Say(s_, pages_.LINE, 0,
      DTOC(line.TRNDATE, s_.date_style) + " " + ref + " " + line.TRNNARR1 + " " + narration2 +
          "  " + STR(line.TRNAMT, 11, 2));
  bank_total_ += line.TRNAMT;
  if (WantsRows(s_)) {
    // The row takes narration 2 as stored; only the printed copy is padded or cut to 25.
    RowOut(s_, {"line", std::to_string(line.TRNBANK), "", RowDate(line.TRNDATE), RowText(ref),
                RowText(line.TRNNARR1), RowText(line.TRNNARR2), RowAmount(line.TRNAMT)});
  }
  ++pages_.LINE;
}

void RegisterReport::BankTotal() {
  const int L = pages_.LINE;
  Say(s_, L, kAmountCol, kTotalRule);
  Say(s_, L + 1, 63, "Total " + STR(bank_total_, 11, 2));
  Say(s_, L + 2, kAmountCol, kTotalRule);
  grand_total_ += bank_total_;
  RowOut(s_, {"bank-total", "", "Total", "", "", "", "", RowAmount(bank_total_)});
  pages_.LINE += 3;
}

void RegisterReport::Print(Table& lines) {
  // A start value beyond the two digits the form accepts for a bank, so the first line opens its
  // bank.
  int THEBANK = 999;
  RowColumns(s_, {"row", "bank", "description", "date", "ref", "narration1", "narration2",
                  "amount"});
  for (lines.GoTop(); !lines.Eof();) {
    // Tested once per line, before any bank line, and the totals below follow without a test of
    // their own. A page that fills in the middle of a bank goes on under the new heading without
    // repeating the bank line.
    if (pages_.Full()) Heading();
    const TransactionLine line = TransactionLine::Read(lines);
    if (line.TRNBANK != THEBANK) {
      THEBANK = line.TRNBANK;
      BankLine(THEBANK);
    }
    LineOf(line);
    lines.Skip();
    // The table already stands on the next line here, which is why the current one was copied into
    // `line` first. With lines of banks 1, 1 and 2 the total comes after the second and the third
    // line.
    if (lines.Eof() || lines.Int("TRNBANK") != THEBANK) BankTotal();
    // Inside the loop, so a register without lines prints no grand total.
    if (lines.Eof()) {
      const int L = pages_.LINE;
      Say(s_, L, kAmountCol, kTotalRule);
      Say(s_, L + 1, 58, s_.PRED + "GRANDTOTAL " + s_.PBLK + STR(grand_total_, 11, 2));
      Say(s_, L + 2, kAmountCol, kTotalRule);
      RowOut(s_, {"grand-total", "", "GRANDTOTAL", "", "", "", "", RowAmount(grand_total_)});
    }
  }
  if (paper_.eject_always || pages_.Started()) Eject(s_);
}

// The range line's start, common to both registers.
std::string BankRange(const Session& s, const RegisterRanges& r) {
  return "BANK " + s.PBLU + STR(r.BANK1, 2) + s.PBLK + " to " + s.PBLU + STR(r.BANK2, 2) + s.PBLK;
}

std::string DateRange(const Session& s, const RegisterRanges& r) {
  return s.PBLK + "DATE " + s.PBLU + DTOC(r.DATE1, s.date_style) + s.PBLK + " to " + s.PBLU +
         DTOC(r.DATE2, s.date_style) + s.PBLK;
}

// Only the dates come from the report defaults; banks, numbers, references and employees keep the
// widest values set in RegisterRanges.
RegisterRanges DefaultRanges(const Session& s) {
  const ReportParams p = DefaultReportParams(s, ReportRanges::kNone);
  RegisterRanges r;
  r.DATE1 = p.SDATE;
  r.DATE2 = p.EDATE;
  return r;
}

// Writes to the screen object directly: the callers have already sent Say to the printer, and the
// progress messages would otherwise end up on the paper.
void SayAt(Session& s, int row, int col, std::string_view text) {
  s.screen.Say(row, col, text);
  s.keyboard.Refresh();
}

}  // namespace

RegisterRanges DefaultRegisterRanges(const Session& s) { return DefaultRanges(s); }

std::vector<ReportPrompt> RegisterPrompts(const Session& s, RegisterKind kind, RegisterRanges& r) {
  if (kind == RegisterKind::kDeposits) {
    // The references are entered as deposit references are, letters and
    // all; they are left-justified before a range typed backwards is
    // turned round (AcceptRegisterRanges), so they take no part in the
    // form's own swap.
    return {
        {"BANK", 11, 34, Bind(r.BANK1), "99", 1},       {"to", 11, 42, Bind(r.BANK2), "99", 1},
        {"DEPOSIT", 13, 27, Bind(r.REF1), "!!!!!!", 0}, {"to", 13, 42, Bind(r.REF2), "!!!!!!", 0},
        {"DATE", 15, 28, Bind(r.DATE1), "", 3},         {"to", 15, 42, Bind(r.DATE2), "", 3},
    };
  }
  // The two ends of a range share their last number, which pairs them for the form's swap; the 0
  // of the deposit references keeps those out of it.
  std::vector<ReportPrompt> prompts = {
      {"BANK", 11, 34, Bind(r.BANK1), "99", 1},
      {"to", 11, 42, Bind(r.BANK2), "99", 1},
      {UpperCp437(ChequeColumn(s.CHK_ID)), 13, 28, Bind(r.CHK1), std::string(kNumberPicture), 2},
      {"to", 13, 42, Bind(r.CHK2), std::string(kNumberPicture), 2},
      {"DATE", 15, 28, Bind(r.DATE1), "", 3},
      {"to", 15, 42, Bind(r.DATE2), "", 3},
  };
  // The order is asked only after this form, so the employee range is offered for every payroll
  // register, whether or not it will be used.
  if (kind == RegisterKind::kPayrollCheques) {
    prompts.push_back({"EMPLOYEE", 17, 26, Bind(r.EMP1), "!!!!!!", 4});
    prompts.push_back({"to", 17, 42, Bind(r.EMP2), "!!!!!!", 4});
  }
  return prompts;
}

void AcceptRegisterRanges(RegisterKind kind, RegisterRanges& r) {
  if (kind != RegisterKind::kDeposits) return;
  // Justified before the comparison because a leading blank sorts below any letter: "     B" to "A
  // " would pass as being in order, while "B     " to "A     " is seen as reversed and swapped.
  r.REF1 = LJUST(r.REF1, 6);
  r.REF2 = LJUST(r.REF2, 6);
  if (CompareBytes(r.REF2, r.REF1) < 0) std::swap(r.REF1, r.REF2);
}

void PrintRegister(Session& s, const RegisterParams& p) {
  const bool deposits = p.kind == RegisterKind::kDeposits;
  const RegisterRanges& r = p.ranges;
  const std::string word = UpperCp437(s.CHK_ID);
  // The name must agree with the files that CHKUSREP and DEPUSREP give to RunReport and with those
  // erased at the end.
  const std::string work = deposits ? "TEMP" : "TEMP1";
  {
    SayAt(s, 8, 21,
          deposits ? "            Finding Deposits           "
                   : "            Finding " + s.CHK_ID + "s            ");
    // The callback changes the message between the search and the sort, both of which happen
    // inside this call.
    Table lines = SelectRegisterLines(s, p.kind, r, p.order, work, [&s, deposits] {
      SayAt(s, 8, 21,
            deposits ? "            Sorting Deposits" : "            Sorting " + s.CHK_ID + "s");
    });
    SayAt(s, 8, 21, deposits ? "                Printing...             " : "                Printing...");

    RegisterPaper paper;
    if (deposits) {
      paper.title = "DEPOSIT REPORT";
      paper.range_end = BankRange(s, r) + "     DEPOSIT " + s.PBLU + r.REF1 + s.PBLK + " to " +
                        s.PBLU + r.REF2 + s.PBLK;
      paper.dates = DateRange(s, r) + " " + s.PBLK;
      paper.heads = std::string("Date     Deposit Narration1               ") +
                    "Narration2                      Amount";
      paper.eject_always = false;
    } else {
      paper.title = word + "S REPORT";
      paper.range_end = BankRange(s, r) + "     " + word + " " + s.PBLU + STR(r.CHK1, 6) +
                        s.PBLK + " to " + s.PBLU + STR(r.CHK2, 6);
      paper.dates = DateRange(s, r);
      if (p.kind == RegisterKind::kPayrollCheques) {
        paper.dates +=
            s.PBLK + "    EMPLOYEE " + s.PBLU + r.EMP1 + s.PBLK + " to " + s.PBLU + r.EMP2;
      }
      paper.dates += s.PBLK;
      paper.heads = "Date     " + s.CHK_ID + " Narration1                " +
                    "Narration2                      Amount";
      paper.eject_always = true;
    }
    const ReportSpec spec{paper.title, 8, "", false, paper.title, 8, 20, ReportRanges::kNone};
    // The report is a temporary, so its bank table is gone once the line is done.
    RegisterReport(s, spec, paper).Print(lines);
  }
  // Erased only after the block has ended and `lines`, which uses both files, has been destroyed.
  DELFILE(s, work + ".dbf");
  DELFILE(s, "temp.ntx");
}

void CHKUSREP(Session& s) {
  if (NOPRINTER(s)) return;
  const std::string word = UpperCp437(s.CHK_ID);
  const std::string title = word + " REPORT";
  MENUT(s, title);
  ESCQUIT(s);
  const char kind_letter = AskLetter(s, 8, 27, "Payroll or GL " + s.CHK_ID + " (P/G)", "PG");
  if (kind_letter == 0) return;
  // Declared outside the lambda because the kind is chosen before RunReport starts; the ranges and
  // the order are filled in later, inside it.
  RegisterParams p;
  p.kind = kind_letter == 'P' ? RegisterKind::kPayrollCheques : RegisterKind::kLedgerCheques;
  const ReportSpec spec{title, 8, "", false, word + "S REPORT", 8, 20, ReportRanges::kNone};
  RunReport(s, {"temp1.dbf", "temp.ntx"}, [&] {
    ReportParams frame = DefaultReportParams(s, ReportRanges::kNone);
    p.ranges = DefaultRegisterRanges(s);
    if (!ReportForm(s, spec, frame, RegisterPrompts(s, p.kind, p.ranges))) return;
    p.order = AskLetter(
        s, 20, 6, "Print " + s.CHK_ID + "s by Alpha/" + s.CHK_ID + "/Date or Q to QUIT (A/C/D/Q)",
        "ACDQ");
    if (p.order == 0 || p.order == 'Q') return;
    // Switched only after the last question, so that the form and the order prompt stay on the
    // screen.
    SetDevicePrinter(s, true);
    PrintRegister(s, p);
  });
}

void DEPUSREP(Session& s) {
  if (NOPRINTER(s)) return;
  const ReportSpec spec{"DEPOSIT REPORT", 8, "", false,
                        "DEPOSIT REPORT", 8, 20, ReportRanges::kNone};
  RunReport(s, {"temp.dbf", "temp.ntx"}, [&] {
    ReportParams frame = DefaultReportParams(s, ReportRanges::kNone);
    RegisterParams p;
    p.kind = RegisterKind::kDeposits;
    p.ranges = DefaultRegisterRanges(s);
    if (!ReportForm(s, spec, frame, RegisterPrompts(s, p.kind, p.ranges))) return;
    // Has to come before the ranges are shown again and used: a pair left reversed would select no
    // deposits.
    AcceptRegisterRanges(p.kind, p.ranges);
    SetColour(s, s.INFO);
    // Columns 35 and 45 lie just after "DEPOSIT" at 27 and "to" at 42, so the justified and
    // perhaps swapped references replace what was typed.
    Say(s, 13, 35, p.ranges.REF1);
    Say(s, 13, 45, p.ranges.REF2);
    SetColour(s, s.NORMAL);
    p.order =
        AskLetter(s, 20, 6, "Print Deposit by Alpha/Deposit/Date or Q to QUIT (A/P/D/Q)", "APDQ");
    if (p.order == 0 || p.order == 'Q') return;
    SetDevicePrinter(s, true);
    PrintRegister(s, p);
  });
}

}  // namespace kav
