#include "reports/profit_and_loss_report.h"

#include <algorithm>
#include <optional>

#include "ledger/account_code.h"
#include "ledger/chart_record.h"
#include "ledger/periods.h"
#include "ledger/profit_and_loss.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/keys.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/prompts.h"
#include "shell/report_page.h"
#include "shell/report_print.h"
#include "shell/report_rows.h"
#include "shell/screen_rows.h"
#include "shell/work_files.h"

namespace kav {

const ReportSpec kProfitAndLossSpec{"ACCOUNTING: GENERAL LEDGER: PROFIT & LOSS/BALANCE SHEET",
                                    14,
                                    "Print Report",
                                    true,
                                    "PROFIT AND LOSS",
                                    6,
                                    1,
                                    ReportRanges::kAccounts};

namespace {

constexpr int kAmountCol = 51;
constexpr int kLabelCol = 33;  // the 17-character labels end at the currency symbol, column 50
constexpr int kCarriedForwardRows = 3;  // rule, "Total Carried forward", rule
constexpr std::string_view kWorkTable = "TEMP";

// The appropriation of the last closed period: end of period stores each
// closed period's profit under kProfitAndLossCode, and the last closed
// period is the one SYSUPDATE ends, whatever the session date.
Money Appropriation(Session& s, Table& balances) {
  Table system = Table::Open(s.dir, s.SYSFILE);
  const Date closed_to = LocateSystemRecord(system, s.PROJID) ? system.DateOf("SYSUPDATE") : Date();
  const int period = WHATPER(s.cal, closed_to);
  if (!balances.Seek(std::string(kProfitAndLossCode) + STR(period, 3, 0))) return Money();
  return balances.Cents("ABLV");
}

class Statements {
 public:
  Statements(Session& s, const ReportParams& p, bool paged)
      : s_(s),
        p_(p),
        PAGED_(paged),
        work_(Table::Open(s.work_dir, kWorkTable)),
        chart_(Table::Open(s.dir, s.files.ACCFILE, {s.files.ACCFILE})) {}

  // The three sections hold the detail accounts of types R, E and O: the
  // records CountsInProfit admits, so the net profit of the whole chart is
  // the figure end of period stores under kProfitAndLossCode.
  void PLSUBREP() {
    Begin("PROFIT AND LOSS");
    t_.REVENUE = Section("REVENUE   ", "R", true);
    t_.EXPENSES = Section("EXPENSES  ", "E", false);
    Result("    Gross Profit ", t_.REVENUE + t_.EXPENSES);
    t_.OVERHEADS = Section("OVERHEADS ", "O", false);
    Result("      Net Profit ", t_.REVENUE + t_.EXPENSES + t_.OVERHEADS);
  }

  void BALSHEET() {
    Begin("BALANCE SHEET");
    t_.ASSETS = Section("ASSETS    ", "A", true);
    t_.LIABILITIE = Section("LIABLILIES", "L", false);
    BlankRows(2);
    t_.PANDL = Appropriation(s_, Balances());
    SKIPLINE();
    Rule(LINE_);
    Label(LINE_ + 1, "        P&L Appn ", t_.PANDL);
    Rule(LINE_ + 2);
    Label(LINE_ + 3, "     Grand Total ", t_.PANDL + t_.ASSETS + t_.LIABILITIE);
    Rule(LINE_ + 4);
    ResultRow("P&L Appn", t_.PANDL);
    ResultRow("Grand Total", t_.PANDL + t_.ASSETS + t_.LIABILITIE);
  }

  const ProfitAndLossTotals& totals() const { return t_; }

 private:
  // Each statement starts on page 1 with no total open: a total left open
  // by the other statement is not carried onto this one.
  void Begin(std::string_view PHEAD) {
    PHEAD_ = PHEAD;
    RowColumns(s_, {"row", "statement", "section", "account", "description", "amount"});
    PAGE_ = 1;
    LINE_ = s_.PAGELEN + 1;
    SUBTOTAL_ = false;
  }

  // One section: its accounts and its total, or nothing at all when the
  // range holds no account of the type. Returns the section total.
  Money Section(std::string_view SECTION, std::string_view type, bool first) {
    SECTION_ = SECTION;
    TOTAL_ = Money();
    const std::string wanted(type);
    work_.SetFilter([wanted](const Table& t) { return ChartRecord::Read(t).ACCTYPE == wanted; });
    work_.GoTop();
    if (work_.Eof()) return TOTAL_;
    if (first || PAGED_) {
      LINE_ = s_.PAGELEN + 1;  // a new page
    } else {
      SKIPLINE();
    }
    PLSECTION();
    Rule(LINE_);
    Label(LINE_ + 1, std::string(SECTION_) + " Total ", TOTAL_);
    Rule(LINE_ + 2);
    LINE_ += 2;
    RowOut(s_, {"section-total", std::string(PHEAD_), RowText(SECTION_), "",
                RowText(SECTION_) + " Total", RowAmount(TOTAL_)});
    return TOTAL_;
  }

  void Result(std::string_view label, Money amount) {
    SKIPLINE();
    Rule(LINE_);
    Label(LINE_ + 1, label, amount);
    Rule(LINE_ + 2);
    LINE_ += 2;
    ResultRow(label, amount);
  }

  void ResultRow(std::string_view label, Money amount) {
    RowOut(s_, {"result", std::string(PHEAD_), "", "", RowText(label), RowAmount(amount)});
  }

  // `rows` blank rows, as far as the page has room for them and for the
  // three rows of a total carried forward by the next SKIPLINE: two blank
  // rows after a section total at the foot of the page would otherwise push
  // the carried-forward lines past the page end.
  void BlankRows(int rows) {
    const int last = s_.PAGELEN - kCarriedForwardRows - 1;
    LINE_ = std::max(LINE_, std::min(LINE_ + rows, last));
  }

  int Threshold() const { return s_.PAGELEN - kProfitAndLossSpec.break_margin; }

  // ABLFILE by account and period, opened when the balance sheet first needs
  // its appropriation: a profit and loss statement alone does not read it.
  Table& Balances() {
    if (!balances_) balances_.emplace(Table::Open(s_.dir, s_.files.ABLFILE, {s_.files.ABLFILE}));
    return *balances_;
  }

  void Rule(int row) { Say(s_, row, kAmountCol, kAmountRule); }

  void Label(int row, std::string_view label, Money amount) {
    Say(s_, row, kLabelCol, std::string(label) + s_.PDOLLAR);
    SayPic(s_, row, kAmountCol, amount, kAmountPicture);
  }

  // The caption of a heading or sub-heading record, when the chart has one;
  // the section name stands once, beside the first heading caption.
  void Caption(const std::string& code, const std::string& shown, bool heading) {
    if (!chart_.Seek(code)) return;
    const std::string description = UpperCp437(ChartRecord::Read(chart_).ACCDESCRIP);
    if (heading && FIRST_) {
      Say(s_, LINE_, 2, SECTION_);
      FIRST_ = false;
    }
    Say(s_, LINE_, 13, s_.PGRN + shown + description + s_.PBLK);
    RowOut(s_, {heading ? "heading" : "subheading", std::string(PHEAD_), RowText(SECTION_),
                RowText(shown), RowText(description), ""});
    SKIPLINE();
  }

  void PLSECTION() {
    SUBTOTAL_ = false;
    std::string OLDACC = s_.accfmt.EMPTYACC;
    FIRST_ = true;
    for (; !work_.Eof(); work_.Skip()) {
      const ChartRecord account = ChartRecord::Read(work_);
      const std::string& acc = account.ACCNUMBER;
      if (SHDCOD(acc) != SHDCOD(OLDACC)) {
        SKIPLINE();
        if (HEDCOD(acc) != HEDCOD(OLDACC)) Caption(HEDCOD(acc), ACCHED(acc) + "        ", true);
        Caption(SHDCOD(acc), ACCSHD(acc) + "     ", false);
        OLDACC = acc;
      }
      const Money balance = account.ACCBAL;
      Say(s_, LINE_, 13, EXPACC(acc) + "  " + account.ACCDESCRIP);
      SayPic(s_, LINE_, kAmountCol, balance, kAmountPicture);
      if (WantsRows(s_)) {
        RowOut(s_, {"account", std::string(PHEAD_), RowText(SECTION_), EXPACC(acc),
                    RowText(account.ACCDESCRIP), RowAmount(balance)});
      }
      // Counted before the line advance, so that a total carried forward at
      // the foot of the page includes the account printed just above it.
      TOTAL_ += balance;
      SUBTOTAL_ = true;
      SKIPLINE();
    }
  }

  void SKIPLINE() {
    ++LINE_;
    if (LINE_ <= Threshold()) return;
    if (SUBTOTAL_) {
      Rule(LINE_);
      Say(s_, LINE_ + 1, 17, std::string(SECTION_) + " Total Carried forward " + s_.PDOLLAR);
      SayPic(s_, LINE_ + 1, kAmountCol, TOTAL_, kAmountPicture);
      Rule(LINE_ + 2);
    }
    PRTITLE(s_, PHEAD_, PAGE_);
    Say(s_, 4, 2, AccountRangeLine(s_, p_.CODESTART, p_.CODEFINISH));
    Say(s_, 6, 13, "Account");
    Say(s_, 7, 13, "Number      Account Description       Balance");
    Say(s_, 8, 13, "----------  ------------------------  -------------");
    LINE_ = 9;
    ++PAGE_;
    if (SUBTOTAL_) {
      Say(s_, 9, 17, std::string(SECTION_) + " Total Brought forward " + s_.PDOLLAR);
      SayPic(s_, 9, kAmountCol, TOTAL_, kAmountPicture);
      Rule(10);
      LINE_ = 11;
    }
  }

  Session& s_;
  const ReportParams& p_;
  bool PAGED_;
  Table work_;                     // TEMP: the selected accounts by type and number
  Table chart_;                    // ACCFILE by account number, for the captions
  std::optional<Table> balances_;  // ABLFILE, once the balance sheet reads it
  ProfitAndLossTotals t_;
  std::string_view PHEAD_;
  std::string_view SECTION_;
  Money TOTAL_;
  bool SUBTOTAL_ = false;
  bool FIRST_ = true;
  int LINE_ = 0;
  int PAGE_ = 1;
};

// The detail accounts of the range, by type and number, into TEMP.
void SelectAccounts(Session& s, const ReportParams& p) {
  {
    Table chart = Table::Open(s.dir, s.files.ACCFILE);
    chart.SetFilter([start = p.CODESTART, finish = p.CODEFINISH](const Table& t) {
      const std::string code = ChartRecord::NumberOf(t);
      return code >= start && code <= finish && !IFSHED(code);
    });
    chart.IndexOn(ChartRecord::kTypeNumberKey, WorkFileName(s, "TEMP"));
    chart.CopyTo(s.work_dir, kWorkTable);
  }
  DELFILE(s, "temp.ntx");
}

ProfitAndLossTotals PrintStatements(Session& s, const ReportParams& p) {
  Statements st(s, p, p.PAGED);
  if (p.ANS == "P" || p.ANS == "A") st.PLSUBREP();
  if (p.ANS == "B" || p.ANS == "A") st.BALSHEET();
  Eject(s);
  return st.totals();
}

// "Profit/Loss, Balance Sheet or Both? (P/B/A)" on row 21: P, B or A, or
// blank when left with Esc.
std::string AskStatements(Session& s) {
  static constexpr std::string_view kQuestion = "Profit/Loss, Balance Sheet or Both? (P/B/A)";
  ClearBoxRow(s, kQuitRow);
  s.screen.Say(21, 2, kQuestion);
  std::string ANS = " ";
  Form form = NewForm(s);
  form.Get(21, 2 + static_cast<int>(kQuestion.size()), ANS, "!").Valid([&ANS] {
    return ANS == "P" || ANS == "B" || ANS == "A";
  });
  if (form.Read() == kKeyEsc) return " ";
  return ANS;
}

}  // namespace

ProfitAndLossTotals PrintProfitAndLoss(Session& s, const ReportParams& p) {
  SelectAccounts(s, p);
  const ProfitAndLossTotals totals = PrintStatements(s, p);
  DELFILE(s, "temp.dbf");
  return totals;
}

void PLREP(Session& s) {
  ReportParams p = DefaultReportParams(s, ReportRanges::kAccounts);
  RunReport(s, {"temp.dbf", "temp.ntx"}, [&] {
    if (!ReportForm(s, kProfitAndLossSpec, p)) return;
    PleaseWait(s, true);
    SelectAccounts(s, p);
    PleaseWait(s, false);
    if (!ConfirmReport(s, kProfitAndLossSpec, p)) return;
    p.ANS = AskStatements(s);
    SetDevicePrinter(s, true);
    PrintStatements(s, p);
  });
}

}  // namespace kav
