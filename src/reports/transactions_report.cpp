// The printing loop is a small state machine; a page break can come before
// any state's action, and in state 4 it carries the account's total over:
//
//   1  captions of the next account        -> 4, or finished at the end
//   4  one line of the account              -> 4 (same account follows),
//                                              1 (another account, same level),
//                                              2 (another level, or the end)
//   2  the level total                      -> 1
#include "reports/transactions_report.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "ledger/account_code.h"
#include "ledger/batch_record.h"
#include "ledger/chart_record.h"
#include "ledger/transaction_line.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/picture.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"
#include "reports/level_groups.h"
#include "shell/console_io.h"
#include "shell/report_page.h"
#include "shell/report_print.h"
#include "shell/report_rows.h"
#include "shell/screen_rows.h"
#include "shell/work_files.h"

namespace kav {

const ReportSpec kTransactionsSpec{"ACCOUNT TRANSACTIONS:  DETAIL LEVEL TRANSACTIONS REPORT",
                                   11,
                                   "Print Transactions",
                                   false,
                                   "TRANSACTIONS REPORT",
                                   8,
                                   1,
                                   ReportRanges::kDatedAccounts};

namespace {

constexpr int MAR = 10;           // the left margin; columns are counted inside it
constexpr int kAmountCol = 86;
constexpr int kTotalsCol = 101;   // account totals, level and grand totals
constexpr int kForwardCol = 53;   // "Account Balance ... Forward $" ends at the amount
constexpr std::string_view kWorkTable = "TEMP2";
constexpr std::string_view kWorkKey =
    "trnledger+trnacc+STR(YEAR(trndate),4,0)+STR(MONTH(trndate),2,0)+STR(DAY(trndate),2,0)";

// The printer's left margin for as long as the report prints, back to 0
// however it ends, so that no later printout inherits it.
class MarginGuard {
 public:
  explicit MarginGuard(Session& s) : s_(s) {}
  ~MarginGuard() { s_.printer.set_margin(0); }
  MarginGuard(const MarginGuard&) = delete;
  MarginGuard& operator=(const MarginGuard&) = delete;
  void Set(int margin) { s_.printer.set_margin(margin); }

 private:
  Session& s_;
};

// The selected lines into TEMP2, each with its account's reporting level in
// TRNLEDGER, indexed on level, account and date. Lines of unposted batches
// are not copied (a batch missing from the register counts as posted).
Table SelectLines(Session& s, const ReportParams& p) {
  std::unordered_set<int64_t> unposted;
  {
    Table batches = Table::Open(s.dir, s.files.BATFILE);
    for (batches.GoTop(); !batches.Eof(); batches.Skip()) {
      const BatchRecord batch = BatchRecord::Read(batches);
      if (!batch.BATPOST) unposted.insert(batch.BATID);
    }
  }
  std::unordered_map<std::string, std::string> level_of;
  {
    Table chart = Table::Open(s.dir, s.files.ACCFILE);
    for (chart.GoTop(); !chart.Eof(); chart.Skip()) {
      const ChartRecord r = ChartRecord::Read(chart);
      level_of.emplace(r.ACCNUMBER, r.ACCREPLVL);
    }
  }
  {
    Table history = Table::Open(s.dir, s.files.TRNFILE);
    history.CopyTo(s.work_dir, kWorkTable, [&](const Table& t) {
      const std::string acc = t.Str("TRNACC");
      if (acc < p.CODESTART || acc > p.CODEFINISH) return false;
      const Date day = t.DateOf("TRNDATE");
      return day >= p.SDATE && day <= p.EDATE && !unposted.contains(t.Int("TRNBATCHID"));
    });
  }
  s.screen.Say(10, 30, "Combining files...");
  s.keyboard.Refresh();
  Table work = Table::Open(s.work_dir, kWorkTable);
  work.ReplaceFor(nullptr, [&level_of](Table& t) {
    const auto found = level_of.find(t.Str("TRNACC"));
    if (found != level_of.end()) t.SetStr("TRNLEDGER", found->second);
  });
  s.screen.Say(10, 30, "Sorting              ");
  s.keyboard.Refresh();
  work.IndexOn(kWorkKey, "TEMP");
  ClearRow(s, 10, 30, 50);
  return work;
}

// The width `field` is declared with in `t`; 0 when `t` has no such field
// (the reading of the line then reports it).
int FieldWidth(const Table& t, std::string_view field) {
  const int at = t.FieldIndex(field);
  return at < 0 ? 0 : t.fields()[static_cast<size_t>(at)].width;
}

class TransactionsReport {
 public:
  TransactionsReport(Session& s, const ReportParams& p, Table& work)
      : s_(s),
        p_(p),
        work_(work),
        chart_(Table::Open(s.dir, s.files.ACCFILE, {s.files.ACCFILE})),
        levels_(Table::Open(s.dir, s.files.RPLFILE)),
        margin_(s),
        pages_(s, kTransactionsSpec),
        batch_width_(FieldWidth(work, "TRNBATCHID")) {}

  void Print() {
    int& L = pages_.LINE;
    RowColumns(s_, {"row", "level", "account", "description", "date", "batch", "type", "ref",
                    "narration1", "narration2", "amount", "account_total"});
    work_.GoTop();
    Fetch();
    while (!FINISHED_) {
      if (pages_.Full()) NewPage();
      switch (STATE_) {
        case 1:
          Captions();
          break;
        case 4:
          TransactionLineOut();
          break;
        case 2:
          LevelTotal();
          break;
      }
      PAGETOP_ = false;
    }
    if (L > s_.PAGELEN - 4) {
      Eject(s_);
      L = 9;
    }
    Say(s_, L, kTotalsCol, kAmountRule);
    Say(s_, L + 1, TotalLabelCol(kTotalsCol, "GRAND TOTAL"), GrandTotalLabel(s_));
    SayPic(s_, L + 1, kTotalsCol, GRANDTOTAL_, kAmountPicture);
    Say(s_, L + 2, kTotalsCol, std::string(kAmountRule) + s_.XPCOM);
    RowOut(s_, {"grand-total", "", "", "GRAND TOTAL", "", "", "", "", "", "", "",
                RowAmount(GRANDTOTAL_)});
    margin_.Set(0);
    Eject(s_);
  }

 private:
  // The line at the work table's position into line_, or none at its end.
  void Fetch() {
    if (work_.Eof()) {
      line_.reset();
    } else {
      line_ = TransactionLine::Read(work_);
    }
  }

  // `text` at column `col` of `row`, blanks before it.
  static void Column(std::string& row, size_t col, std::string_view text) {
    if (row.size() < col) row.resize(col, ' ');
    row += text;
  }

  static char Level(const TransactionLine& line) {
    return line.TRNLEDGER.empty() ? ' ' : line.TRNLEDGER[0];
  }

  void NewPage() {
    int& L = pages_.LINE;
    PAGETOP_ = true;
    if (STATE_ == 4) {
      PrintCarriedForward(s_, L, kAmountCol, "Account Balance Carried Forward ", TTOTAL_);
      PAGETOP_ = false;
    }
    margin_.Set(0);
    Say(s_, 0, 0, s_.XPCOM);
    PRTITLE(s_, kTransactionsSpec.name, pages_.PAGE);
    margin_.Set(MAR);
    Say(s_, 4, 0, s_.PCOM + s_.PBLU);
    Say(s_, 4, 0,
        "Period " + DTOC(p_.SDATE, s_.date_style) + " to " + DTOC(p_.EDATE, s_.date_style) +
            "  : Accounts " + EXPACC(p_.CODESTART) + " to " + EXPACC(p_.CODEFINISH) + s_.PBLK);
    Say(s_, 6, 0,
        "Account     Batch  Trans                                                         "
        "       Transaction");
    Say(s_, 7, 0,
        "No & Date   ID     Type   Ref     Narration                Details                "
        "           Amount         Totals");
    Say(s_, 8, 0,
        "----------  -----  -----  ------  --------------------------------------------------"
        "  -------------  -------------");
    ++pages_.PAGE;
    L = 9;
    if (STATE_ == 4) {
      Say(s_, 9, 0, s_.PBLU + ACCSHD(ACC1_) + "     " + DESCRIP1_);
      Say(s_, 10, 0, s_.PGRN + EXPACC(ACC2_) + "  " + DESCRIP2_ + s_.PBLK);
      Say(s_, 10, kForwardCol, s_.PBLK + "Account Balance Brought Forward " + s_.PDOLLAR);
      SayPic(s_, 10, kAmountCol, TTOTAL_, kAmountPicture);
      L = 11;
    }
  }

  // The chart record of `code`: its code and upper-case description, both
  // blank when the chart has none.
  std::pair<std::string, std::string> Record(const std::string& code) {
    if (!chart_.Seek(code)) return {s_.accfmt.EMPTYACC, std::string()};
    const ChartRecord r = ChartRecord::Read(chart_);
    return {r.ACCNUMBER, UpperCp437(r.ACCDESCRIP)};
  }

  // State 1: the heading and sub-heading captions when they change, then
  // the account's.
  void Captions() {
    int& L = pages_.LINE;
    if (!line_) {
      FINISHED_ = true;
      return;
    }
    if (!PAGETOP_) ++L;
    const std::string& acc = line_->TRNACC;
    const auto [heading, heading_text] = Record(HEDCOD(acc));
    if (heading != HEADSTORE_) {
      Say(s_, L, 0, ACCHED(heading));
      Say(s_, L, 12, s_.PRED + heading_text + s_.PBLK);
      Caption("heading", ACCHED(heading), heading_text);
      ++L;
      HEADSTORE_ = heading;
    }
    const auto [sub_heading, sub_heading_text] = Record(SHDCOD(acc));
    if (sub_heading != SUBSTORE_) {
      Say(s_, L, 0, ACCSHD(sub_heading));
      Say(s_, L, 12, s_.PBLU + sub_heading_text + s_.PBLK);
      Caption("subheading", ACCSHD(sub_heading), sub_heading_text);
      ++L;
      SUBSTORE_ = sub_heading;
      ACC1_ = sub_heading;
      DESCRIP1_ = sub_heading_text;
    }
    const std::string account_text = Record(acc).second;
    Say(s_, L, 0, EXPACC(acc));
    Say(s_, L, 12, s_.PGRN + account_text + s_.PBLK);
    Caption("account", EXPACC(acc), account_text);
    ACC2_ = acc;
    DESCRIP2_ = account_text;
    ++L;
    STATE_ = 4;
    OLDACC_ = acc;
  }

  void Caption(std::string_view row, std::string code, std::string_view text) {
    if (!WantsRows(s_)) return;
    RowOut(s_, {std::string(row), std::string(1, Level(*line_)), std::move(code), RowText(text),
                "", "", "", "", "", "", "", ""});
  }

  // State 4: one line; the account's total beside its last line.
  void TransactionLineOut() {
    int& L = pages_.LINE;
    const TransactionLine& t = *line_;
    // The columns never overlap, so the line goes to the printer in one
    // piece: the same bytes as a say per column, at a fraction of the cost
    // over a long history.
    std::string printed;
    Column(printed, 2, DTOC(t.TRNDATE, s_.date_style));
    Column(printed, 12, STR(t.TRNBATCHID, batch_width_));
    Column(printed, 19, TransactionTypeText(s_, t.TRNTYPE));
    Column(printed, 26, t.TRNREF);
    Column(printed, 34, t.TRNNARR1);
    Column(printed, 59, t.TRNNARR2);
    Column(printed, kAmountCol, TRANSFORM(t.TRNAMT, kAmountPicture));
    Say(s_, L, 0, printed);
    TTOTAL_ += t.TRNAMT;
    ++L;
    OLDREPLVL_ = Level(t);
    std::vector<std::string> row;
    if (WantsRows(s_)) {
      row = {"line", std::string(1, OLDREPLVL_), EXPACC(t.TRNACC), "", RowDate(t.TRNDATE),
             std::to_string(t.TRNBATCHID), RowText(TransactionTypeText(s_, t.TRNTYPE)),
             RowText(t.TRNREF), RowText(t.TRNNARR1), RowText(t.TRNNARR2), RowAmount(t.TRNAMT), ""};
    }
    work_.Skip();
    Fetch();
    if (line_ && line_->TRNACC == OLDACC_) {
      if (!row.empty()) RowOut(s_, std::move(row));
      return;
    }
    if (line_) OLDACC_ = line_->TRNACC;
    if (!row.empty()) {
      row.back() = RowAmount(TTOTAL_);
      RowOut(s_, std::move(row));
    }
    SayPic(s_, L - 1, kTotalsCol, TTOTAL_, kAmountPicture);
    ACTOTAL_ += TTOTAL_;
    TTOTAL_ = Money();
    STATE_ = !line_ || Level(*line_) != OLDREPLVL_ ? 2 : 1;
  }

  // State 2: the total of the level just ended.
  void LevelTotal() {
    int& L = pages_.LINE;
    const std::string caption = LevelCaption(levels_, std::string(1, OLDREPLVL_), "--");
    PrintTotal(s_, L, kTotalsCol, caption, ACTOTAL_);
    RowOut(s_, {"level-total", std::string(1, OLDREPLVL_), "", caption, "", "", "", "", "", "",
                "", RowAmount(ACTOTAL_)});
    GRANDTOTAL_ += ACTOTAL_;
    ACTOTAL_ = Money();
    if (line_) OLDREPLVL_ = Level(*line_);
    L += 4;
    STATE_ = 1;
  }

  Session& s_;
  const ReportParams& p_;
  Table& work_;  // TEMP2 by level, account and date
  Table chart_;  // ACCFILE by number, for the captions
  Table levels_;
  MarginGuard margin_;
  ReportPages pages_;
  int batch_width_;  // TRNBATCHID's field width
  std::optional<TransactionLine> line_;  // the current line, none at the end
  int STATE_ = 1;
  bool PAGETOP_ = false;  // a page heading has just been printed
  bool FINISHED_ = false;
  Money TTOTAL_;   // the current account
  Money ACTOTAL_;  // the current level
  Money GRANDTOTAL_;
  char OLDREPLVL_ = ' ';
  std::string OLDACC_ = std::string(8, ' ');
  std::string HEADSTORE_ = "XX", SUBSTORE_ = "XX";
  std::string ACC1_, DESCRIP1_;  // the last sub-heading captioned
  std::string ACC2_, DESCRIP2_;  // the current account
};

}  // namespace

std::string TransactionTypeText(const Session& s, std::string_view TRNTYPE) {
  if (TRNTYPE == "J") return "JNL";
  if (TRNTYPE == "P") return "PC";
  if (TRNTYPE == "D") return "BD";
  if (TRNTYPE == "C") return s.COUNTRY == "01" ? "CHK" : "CQ";
  if (TRNTYPE == "R") return "PRL";
  if (TRNTYPE == "I") return "INV";
  return " ";
}

void PrintTransactions(Session& s, const ReportParams& p) {
  {
    Table work = SelectLines(s, p);
    TransactionsReport(s, p, work).Print();
  }
  DELFILE(s, "temp2.dbf");
  DELFILE(s, "temp.ntx");
}

void TRANSREP(Session& s) {
  ReportParams p = DefaultReportParams(s, ReportRanges::kDatedAccounts);
  RunReport(s, {"temp2.dbf", "temp.ntx"}, [&] {
    if (!ReportForm(s, kTransactionsSpec, p)) return;
    ClearRow(s, kTransactionsSpec.first_row, 21, 58);
    PleaseWait(s, true);
    Table work = SelectLines(s, p);
    if (!ConfirmReport(s, kTransactionsSpec, p)) return;
    SetDevicePrinter(s, true);
    TransactionsReport(s, p, work).Print();
  });
}

}  // namespace kav
