/*
 * Prints a reconciliation statement for each bank of a range that the user answers Y for.
 * RunStatements takes the range from the form and hands PrintStatements a callable that wraps
 * AskBank. PrintStatements then walks the filtered bank table, gathers a bank's figures with
 * Figures, asks for the statement amount and passes both to the summary or the detail page of
 * StatementPages. The two layouts share Closing and the position in pages_: LINE is the next free
 * row, and a method that writes rows has to move it on for the one after. Output changes from
 * screen to printer and back around each printed bank.
 */
#include "banking/reconciliation_statements.h"

#include <optional>
#include <string>
#include <vector>

#include "banking/item_text.h"
#include "banking/item_view.h"
#include "banking/letter_answer.h"
#include "ledger/account_code.h"
#include "ledger/bank_record.h"
#include "ledger/chart_record.h"
#include "ledger/reconciliation_item.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/form_binding.h"
#include "platform/terminal/keys.h"
#include "platform/values/strval.h"
#include "shell/console_io.h"
#include "shell/report_frame.h"
#include "shell/report_page.h"
#include "shell/report_rows.h"
#include "shell/screen_rows.h"
#include "shell/work_files.h"

namespace kav {
namespace {

constexpr std::string_view kRule = "-----------";
constexpr std::string_view kStatementPicture = "99999999.99";

// Eleven characters wide, the same as kRule, so a figure printed at the column of a rule fills it
// exactly.
std::string Amount(Money m) { return STR(m, 11, 2); }

// What a statement page needs of a bank.
struct BankFigures {
  int bank = 0;
  std::string description;
  Money UC, UD;         // BNKUNPCHK, BNKUNPDEP
  std::string account;  // EXPACC(ACCNUMBER) + "  " + ACCDESCRIP; blank when missing
  Money ACCBAL;         // 0.00 when the account is missing
};

// Reads the record `banks` stands on, so the caller must have placed it on a bank. A successful
// Seek is not taken as proof of the account: its ACCNUMBER must also equal the code. Otherwise the
// account stays blank with a balance of 0.00, and a statement of 100.00 with 20.00 unpresented
// closes with a difference of -120.00.
BankFigures Figures(const Table& banks, Table& chart) {
  BankFigures b;
  const BankRecord bank = BankRecord::Read(banks);
  b.bank = bank.BNKID;
  b.description = bank.BNKDESCRIP;
  b.UC = bank.BNKUNPCHK;
  b.UD = bank.BNKUNPDEP;
  const std::string& code = bank.BNKACCINT;
  if (chart.Seek(code)) {
    const ChartRecord account = ChartRecord::Read(chart);
    if (account.ACCNUMBER == code) {
      b.account = EXPACC(code) + "  " + account.ACCDESCRIP;
      b.ACCBAL = account.ACCBAL;
    }
  }
  return b;
}

// The question for one bank and, on Y, its statement amount (THEAMOUNT keeps
// what was typed, the default for the next bank). Esc at the question stops
// like Q; Esc at the amount skips the bank.
StatementAnswer AskBank(Session& s, bool detail, int bank, std::string_view description,
                        Money& THEAMOUNT) {
  Say(s, 20, 3, detail ? "Print report for bank     (Y/N/Q)" : "Print report for bank    (Y/N/Q)");
  Say(s, 20, 25, ZeroFilled(bank, 2));
  const char ANS = ReadLetter(s, 20, 37, "QYN");
  // No letter (0) is echoed as Q, because the next line treats the two alike.
  Say(s, 20, 37, std::string(1, ANS == 0 ? 'Q' : ANS));
  if (ANS == 0 || ANS == 'Q') return StatementAnswer::kStop;
  if (ANS == 'N') return StatementAnswer::kSkip;
  Say(s, 10, 9, "Balance as per Bank Statement for :");
  Say(s, 10, 45, ZeroFilled(bank, 2) + " " + std::string(description));
  Form form = NewForm(s);
  // The field edits the caller's THEAMOUNT itself, which is how the amount typed for one bank
  // becomes the default for the next.
  form.Get(12, 35, THEAMOUNT, kStatementPicture);
  if (form.Read() == kKeyEsc) return StatementAnswer::kSkip;
  SetColour(s, s.INFO);
  SayPic(s, 12, 35, THEAMOUNT, kStatementPicture);
  SetColour(s, s.NORMAL);
  return StatementAnswer::kPrint;
}

// The item tables of the detail statement, each in its index order:
// deposits by reference, cheques by number, direct debits by narration.
struct ItemTables {
  explicit ItemTables(Session& s)
      : deposits(Table::Open(s.dir, s.files.BRDFILE, {s.files.BRDFILE})),
        cheques(Table::Open(s.dir, s.files.BRCFILE, {s.files.BRCFILE})),
        debits(Table::Open(s.dir, s.files.BRBFILE, {s.files.BRBFILE})) {}
  Table deposits, cheques, debits;
};

class StatementPages {
 public:
  StatementPages(Session& s, const ReportSpec& spec, int SBANK, int FBANK)
      : s_(s), spec_(spec), pages_(s, spec), SBANK_(SBANK), FBANK_(FBANK) {}

  void Summary(const BankFigures& b, Money THEAMOUNT);
  void Detail(const BankFigures& b, Money THEAMOUNT, ItemTables& items);

 private:
  void Heading();
  // Before each step of the detail page: a new page once this one is full.
  void Step() {
    // Tested once per block and not once per row: SectionTotal writes five rows after a single
    // Step, which keeps a total and the caption below it on one page. A longer block would run
    // further past the point where the page counts as full.
    if (pages_.Full()) Heading();
  }
  std::string StatementLine(const BankFigures& b, Money THEAMOUNT) const;
  // Lists the bank's unpresented items of `items`, each a row of kind
  // `row`; returns their total.
  Money Items(Table& items, int bank, std::string_view row);
  // A figure of the page as a row of values (report_rows.h).
  void Row(std::string_view row, const BankFigures& b, std::string description, Money amount);
  // A section's total between rules, then the caption of the next section.
  void SectionTotal(Money total, std::string_view next_caption, size_t next_rule);
  // The bank's ledger account and balance, and the TOTAL DIFFERENCE.
  void Closing(const BankFigures& b, Money THEAMOUNT, Money unpresented);

  Session& s_;
  // Held by reference, so the spec has to outlive the pages; PrintStatements declares it outside
  // the block that holds them.
  const ReportSpec& spec_;
  ReportPages pages_;
  int SBANK_, FBANK_;
};

void StatementPages::Heading() {
  PRTITLE(s_, spec_.name, pages_.PAGE);
  Say(s_, 4, 0,
      "BANK " + s_.PBLU + ZeroFilled(SBANK_, 2) + s_.PBLK + " to " + s_.PBLU +
          ZeroFilled(FBANK_, 2) + s_.PBLK);
  Say(s_, 6, 0, std::string(80, '-'));
  // The rule stands on row 6, so the listing goes on at row 7 after a page break.
  pages_.LINE = 7;
  ++pages_.PAGE;
}

std::string StatementPages::StatementLine(const BankFigures& b, Money THEAMOUNT) const {
  return "Balance as per Bank Statement for " + s_.PBLU + ZeroFilled(b.bank, 2) + s_.PBLK + " " +
         b.description + "  " + s_.PBLU + Amount(THEAMOUNT) + s_.PBLK;
}

void StatementPages::Row(std::string_view row, const BankFigures& b, std::string description,
                         Money amount) {
  // The columns are named again with each figure. Items writes its rows without naming them and
  // relies on the "statement" row that Detail sends first; its seven values must keep this order.
  RowColumns(s_, {"row", "bank", "description", "date", "ref", "narration", "amount"});
  RowOut(s_, {std::string(row), std::to_string(b.bank), std::move(description), "", "", "",
              RowAmount(amount)});
}

// Writes four rows from LINE without testing for a full page, so the caller leaves room and sets
// LINE first. Amounts are added with the sign they carry: a balance of 1000.00 against a statement
// of 900.00, deposits of 150.00 and cheques of -50.00 gives 1000.00 - 900.00 - 100.00 = 0.00.
void StatementPages::Closing(const BankFigures& b, Money THEAMOUNT, Money unpresented) {
  Row("total", b, "TOTAL", THEAMOUNT + unpresented);
  Row("ledger", b, RowText(b.account), b.ACCBAL);
  Row("difference", b, "TOTAL DIFFERENCE", b.ACCBAL - THEAMOUNT - unpresented);
  const int L = pages_.LINE;
  Say(s_, L, 9, b.account);
  Say(s_, L, 65, s_.PBLU + Amount(b.ACCBAL) + s_.PBLK);
  Say(s_, L + 1, 65, kRule);
  Say(s_, L + 2, 48,
      s_.PRED + "TOTAL DIFFERENCE " + s_.PBLU + Amount(b.ACCBAL - THEAMOUNT - unpresented) +
          s_.PBLK);
  Say(s_, L + 3, 65, kRule);
  pages_.LINE += 4;
}

void StatementPages::Summary(const BankFigures& b, Money THEAMOUNT) {
  PRTITLE(s_, spec_.name, pages_.PAGE);
  ++pages_.PAGE;
  Say(s_, 4, 0,
      "BANK " + s_.PBLU + ZeroFilled(SBANK_, 2) + s_.PBLK + " to " + s_.PBLU +
          ZeroFilled(FBANK_, 2) + s_.PBLK);
  Say(s_, 6, 0, std::string(80, '-'));
  Say(s_, 15, 1, StatementLine(b, THEAMOUNT));
  Row("statement", b, RowText(b.description), THEAMOUNT);
  Row("unpresented-deposits", b, "Plus unpresented Deposits", b.UD);
  Row("unpresented-cheques", b, "Plus unpresented " + s_.CHK_ID + "s, Direct D", b.UC);
  Say(s_, 17, 9, "Plus unpresented Deposits");
  Say(s_, 17, 43, s_.PBLU + Amount(b.UD) + s_.PBLK);
  Say(s_, 18, 9, "Plus unpresented " + s_.CHK_ID + "s, Direct D");
  // The cheque figure takes columns 43 to 53 and eleven blanks follow, which brings the sum of
  // both figures to column 65, above the rule of the next row.
  Say(s_, 18, 43,
      s_.PBLU + Amount(b.UC) + std::string(11, ' ') + s_.PBLK + s_.PBLU + Amount(b.UC + b.UD) +
          s_.PBLK);
  Say(s_, 19, 65, kRule);
  Say(s_, 20, 59, "Total " + s_.PBLU + Amount(THEAMOUNT + b.UC + b.UD) + s_.PBLK);
  // The rows above are fixed and did not move LINE; Closing starts from it, so it is set here, one
  // blank row below the total.
  pages_.LINE = 22;
  Closing(b, THEAMOUNT, b.UC + b.UD);
}

Money StatementPages::Items(Table& items, int bank, std::string_view row) {
  Money total;
  ItemView view(items);
  // Select places the table on the first matching item and Next on the following one. When the
  // bank has none the loop never runs, and the section prints nothing but a zero total.
  for (bool more = view.Select(bank, ItemsShown::kUnpresented); more; more = view.Next()) {
    Step();
    const ReconciliationItem item = ReconciliationItem::Read(items);
    const Money amount = item.BRFAMT;
    total += amount;
    // The texts of the row are built only when rows are wanted; the printed line below does not
    // depend on them.
    if (WantsRows(s_)) {
      RowOut(s_,
             {std::string(row), std::to_string(bank), "", RowDate(item.BRFDATE),
              RowText(PrintedReference(item.BRFREF)), RowText(item.BRFNARR), RowAmount(amount)});
    }
    Say(s_, pages_.LINE, 0,
        DTOC(item.BRFDATE, s_.date_style) + " " + s_.PGRN + PrintedReference(item.BRFREF) + "  " +
            s_.PBLK + item.BRFNARR + std::string(8, ' ') + s_.PBLU + Amount(amount) + s_.PBLK);
    ++pages_.LINE;
  }
  return total;
}

// `next_rule` is the length of the underline and is given by hand, so it must follow the caption:
// "Plus unpresented Direct Debits" has 30 characters, and 24 fits a CHK_ID of six letters, as in
// "Plus unpresented Cheques".
void StatementPages::SectionTotal(Money total, std::string_view next_caption, size_t next_rule) {
  Step();
  const int L = pages_.LINE;
  Say(s_, L, 50, kRule);
  Say(s_, L + 1, 44, "Total " + s_.PBLU + Amount(total) + s_.PBLK);
  Say(s_, L + 2, 50, kRule);
  Say(s_, L + 3, 0, next_caption);
  Say(s_, L + 4, 0, std::string(next_rule, '-'));
  pages_.LINE += 5;
}

void StatementPages::Detail(const BankFigures& b, Money THEAMOUNT, ItemTables& items) {
  pages_.LINE = pages_.start;  // each bank starts a page
  Step();
  Say(s_, 8, 1, StatementLine(b, THEAMOUNT));
  Row("statement", b, RowText(b.description), THEAMOUNT);
  // Up to here the rows are fixed; from here they follow LINE, since the lists can run over
  // several pages.
  pages_.LINE = 10;
  Say(s_, pages_.LINE, 0, "Plus unpresented Deposits");
  Say(s_, pages_.LINE + 1, 0, std::string(25, '-'));
  pages_.LINE += 2;

  // The sections must stay in this order, because each SectionTotal also prints the heading of the
  // section after it.
  const Money UNDEPOSIT = Items(items.deposits, b.bank, "deposit");
  Row("unpresented-deposits", b, "Plus unpresented Deposits", UNDEPOSIT);
  SectionTotal(UNDEPOSIT, "Plus unpresented " + s_.CHK_ID + "s", 24);
  const Money UNCH_QUE = Items(items.cheques, b.bank, "cheque");
  Row("unpresented-cheques", b, "Plus unpresented " + s_.CHK_ID + "s", UNCH_QUE);
  SectionTotal(UNCH_QUE, "Plus unpresented Direct Debits", 30);
  const Money UNDD = Items(items.debits, b.bank, "debit");
  Row("unpresented-debits", b, "Plus unpresented Direct Debits", UNDD);

  // The last section has no heading to announce, so its total is written here instead of by
  // SectionTotal, with the sum of the three sections beside it: 44 + 6 + 11 + 4 puts that sum at
  // column 65.
  Step();
  const Money unpresented = UNCH_QUE + UNDEPOSIT + UNDD;
  const int L = pages_.LINE;
  Say(s_, L, 50, kRule);
  Say(s_, L + 1, 44,
      "Total " + s_.PBLU + Amount(UNDD) + std::string(4, ' ') + s_.PBLK + s_.PBLU +
          Amount(unpresented) + s_.PBLK);
  Say(s_, L + 2, 50, kRule);
  Say(s_, L + 2, 65, kRule);
  pages_.LINE += 3;
  Step();
  Say(s_, pages_.LINE, 59, "TOTAL " + s_.PBLU + Amount(THEAMOUNT + unpresented) + s_.PBLK);
  pages_.LINE += 2;
  Closing(b, THEAMOUNT, unpresented);
}

}  // namespace

// Built once for the form and again in PrintStatements for the paper, so screen and heading carry
// the same title.
ReportSpec StatementSpec(bool detail) {
  const std::string_view title =
      detail ? "RECONCILIATION DETAIL REPORT" : "RECONCILIATION SUMMARY REPORT";
  return {title, 9, "Print Report", false, title, 7, 20, ReportRanges::kNone};
}

std::vector<ReportPrompt> StatementPrompts(StatementParams& p) {
  return {{"Bank :", 12, 32, Bind(p.SBANK), "99", 1}, {"to", 12, 42, Bind(p.FBANK), "99", 1}};
}

void PrintStatements(Session& s, const StatementParams& p, const StatementQuestion& ask) {
  const ReportSpec spec = StatementSpec(p.detail);
  {
    Table chart = Table::Open(s.dir, s.files.ACCFILE, {s.files.ACCFILE});
    std::optional<ItemTables> items;
    if (p.detail) items.emplace(s);
    Table banks = Table::Open(s.dir, s.files.BNKFILE);
    banks.SetFilter([SBANK = p.SBANK, FBANK = p.FBANK](const Table& t) {
      const int64_t bank = BankRecord::Read(t).BNKID;
      // The default range starts at 0, so bank 0 needs its own test; the range alone would let it
      // in.
      return bank != 0 && bank >= SBANK && bank <= FBANK;
    });
    banks.IndexOn(BankRecord::kNumberKey, WorkFileName(s, "TEMP"));
    ClearRow(s, 9, 20, 69);
    ClearRow(s, 12, 20, 69);

    StatementPages pages(s, spec, p.SBANK, p.FBANK);
    // Declared outside the loop so that the amount survives from bank to bank.
    Money THEAMOUNT;
    for (banks.GoTop(); !banks.Eof(); banks.Skip()) {
      const BankFigures b = Figures(banks, chart);
      const StatementAnswer answer = ask(b.bank, b.description, THEAMOUNT);
      // Leaves the loop and not the function, so the work index is still erased after a stop.
      if (answer == StatementAnswer::kStop) break;
      if (answer == StatementAnswer::kSkip) continue;
      // Switched on only once the question is answered and off again after the form feed;
      // otherwise the next bank's question would go to the printer.
      SetDevicePrinter(s, true);
      if (p.detail) {
        pages.Detail(b, THEAMOUNT, *items);
      } else {
        pages.Summary(b, THEAMOUNT);
      }
      Eject(s);
      SetDevicePrinter(s, false);
    }
  }
  // Must follow the block above, whose end destroys the table that uses this index.
  DELFILE(s, "temp.ntx");
}

namespace {

void RunStatements(Session& s, bool detail) {
  const ReportSpec spec = StatementSpec(detail);
  RunReport(s, {"temp.ntx"}, [&] {
    ReportParams frame = DefaultReportParams(s, ReportRanges::kNone);
    StatementParams p;
    p.detail = detail;
    if (!AskReport(s, spec, frame, StatementPrompts(p))) return;
    Say(s, 9, 21, "           Please wait...             ");
    s.keyboard.Refresh();
    PrintStatements(s, p, [&s, detail](int bank, std::string_view description, Money& amount) {
      return AskBank(s, detail, bank, description, amount);
    });
  });
}

}  // namespace

void CHKRCSUM(Session& s) { RunStatements(s, false); }

void CHKRCDET(Session& s) { RunStatements(s, true); }

}  // namespace kav
