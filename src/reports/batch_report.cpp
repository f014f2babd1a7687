/*
 * Prints the lines of a range of batches, batch by batch, from a work table that merges the
 * history with the open-batch lines. SelectLines fills and orders that table; BatchReport then
 * walks it once, using the batch register only to look up status and date. The current work record
 * supplies the batch number, kind and ledger of each header, so a header must be printed before
 * the walk moves on. Paged and continuous output differ in who prints the header: NewPage in the
 * first case, the line loop in the second.
 */
#include "reports/batch_report.h"

#include "ledger/account_code.h"
#include "ledger/batch_record.h"
#include "ledger/periods.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/report_page.h"
#include "shell/report_print.h"
#include "shell/report_rows.h"
#include "shell/screen_rows.h"
#include "shell/work_files.h"

namespace kav {

const ReportSpec kBatchReportSpec{"ACCOUNTING: GENERAL LEDGER: BATCH REPORT",
                                  11,
                                  "Print Batch Report",
                                  true,
                                  "BATCH REPORT",
                                  5,
                                  11,
                                  ReportRanges::kBatches};

namespace {

constexpr std::string_view kWorkTable = "TEMP";
// Batch number offset by 10000 so that negative numbers sort first, then
// reference, account and amount.
constexpr std::string_view kWorkKey = "STR((10000+trnbatchid),6,0)+trnref+trnacc+STR(trnamt,11,2)";

// Walks work_ from top to end and seeks in batches_ for each header. The tables and parameters are
// held by reference and must outlive it.
class BatchReport {
 public:
  BatchReport(Session& s, const ReportParams& p, Table& work, Table& batches)
      : s_(s), p_(p), work_(work), batches_(batches), pages_(s, kBatchReportSpec) {}

  void Print() {
    int& LINE = pages_.LINE;
    BFROM_ = p_.BFROM - 1;
    RowColumns(s_, {"row", "batch", "ledger", "kind", "status", "week_ending", "ref", "account",
                    "narration1", "narration2", "dc", "amount"});
    work_.GoTop();
    while (!work_.Eof() && BFROM_ <= p_.BTO) {
      const int batch = Batch();
      // Jumps over numbers without lines. For a range of 5 to 9 holding batches 5 and 8, BFROM_
      // runs 4, 5, 6, 8, 9.
      if (BFROM_ != batch) BFROM_ = batch;
      // Starting from the batch's own first reference means that no blank row is printed ahead of
      // its first line.
      LASTST_ = work_.Str("TRNREF");
      if (WantsRows(s_)) {
        const Header h = HeaderOf();
        RowOut(s_,
               {"batch", std::to_string(BFROM_), RowText(work_.Str("TRNLEDGER")), RowText(h.PMSG2),
                RowText(h.PMSG1), RowDate(h.week_ending), "", "", "", "", "", ""});
      }
      if (p_.PAGED) {
        // The row past the page end makes the Full() test below start a page, and NewPage prints
        // the batch header there. DOINFO_ is cleared so that the loop does not print it a second
        // time.
        LINE = s_.PAGELEN + 10;  // each batch starts a page
        DOINFO_ = false;
      } else {
        DOINFO_ = true;  // a batch header is due
        ++LINE;
      }
      for (; !work_.Eof() && Batch() == BFROM_; work_.Skip()) {
        // The page test comes before the pending header, so a header that is due on a full page
        // goes to the new one together with its first line.
        if (pages_.Full()) NewPage();
        if (DOINFO_) {
          ++LINE;
          BRHEAD();
          Say(s_, LINE, 0, s_.PBLK + std::string(65, '-'));
          ++LINE;
        }
        const std::string ref = work_.Str("TRNREF");
        // A blank row separates one reference from the next within a batch.
        if (ref != LASTST_) ++LINE;
        LASTST_ = ref;
        const Money amount = work_.Cents("TRNAMT");
        Say(s_, LINE, 0, ref);
        Say(s_, LINE, 7,
            EXPACC(work_.Str("TRNACC")) + " " + work_.Str("TRNNARR1") + " " +
                work_.Str("TRNNARR2").substr(0, 20));
        // A zero amount counts as a debit.
        Say(s_, LINE, 65, amount.IsNegative() ? "C" : "D");
        SayPic(s_, LINE, 67, amount, kBatchAmountPicture);
        if (WantsRows(s_)) {
          RowOut(s_, {"line", std::to_string(BFROM_), RowText(work_.Str("TRNLEDGER")), "", "", "",
                      RowText(ref), EXPACC(work_.Str("TRNACC")), RowText(work_.Str("TRNNARR1")),
                      RowText(work_.Str("TRNNARR2")), amount.IsNegative() ? "C" : "D",
                      RowAmount(amount)});
        }
        ++LINE;
      }
      // Moves past the batch just printed; after batch BTO this ends the outer loop.
      ++BFROM_;
    }
    if (pages_.Started()) Eject(s_);
  }

 private:
  int Batch() const { return static_cast<int>(work_.Int("TRNBATCHID")); }

  void NewPage() {
    int& LINE = pages_.LINE;
    PRTITLE(s_, kBatchReportSpec.name, pages_.PAGE);
    LINE = 4;
    // BRHEAD takes row 4 and moves LINE to 5, so in paged output the range line is on row 5, the
    // column heads on 7 and 8, and the first entry on 9. Without it everything sits one row
    // higher.
    if (p_.PAGED) BRHEAD();
    Say(s_, LINE, 0,
        s_.PGRN + "BATCH " + STR(p_.BFROM, 5) + " TO " + STR(p_.BTO, 5) + "   PERIOD FROM  " +
            DTOC(p_.SDATE, s_.date_style) + " TO " + DTOC(p_.EDATE, s_.date_style) + s_.PBLK);
    LINE += 2;
    Say(s_, LINE, 0,
        "Ref     Account   Narration 1               Narration 2         D/C      Amount");
    Say(s_, LINE + 1, 0,
        "------ ---------- ------------------------- -------------------- - ------------");
    ++pages_.PAGE;
    LINE += 2;
  }

  // What the header of batch BFROM says: its status, the kind of the line
  // that starts the batch or the page, and the end of the period its date
  // lies in (the empty date for a batch not in the register).
  struct Header {
    std::string PMSG1 = "OPEN  ";
    std::string PMSG2;
    Date week_ending;
  };
  Header HeaderOf() {
    Header h;
    // A batch not found in the register keeps the status "OPEN  " and the empty date.
    if (batches_.Seek(static_cast<double>(BFROM_))) {
      const BatchRecord batch = BatchRecord::Read(batches_);
      // Posted is tested first, so a batch that is both posted and closed shows as posted.
      if (batch.BATPOST) {
        h.PMSG1 = "POSTED";
      } else if (batch.BATCLOSED) {
        h.PMSG1 = "CLOSED";
      }
      h.week_ending = PEREND(s_.cal, WHATPER(s_.cal, batch.BATDATE));
    }
    // Read from the work record now current, so work_ must not be at its end when a header is
    // asked for.
    h.PMSG2 = BatchKindText(s_, work_.Str("TRNTYPE"));
    return h;
  }

  // The header of batch BFROM at row LINE.
  void BRHEAD() {
    int& LINE = pages_.LINE;
    const Header h = HeaderOf();
    Say(s_, LINE, 0,
        s_.PGRN + "BATCH NUMBER: " + STR(BFROM_, 5) + " : " + work_.Str("TRNLEDGER") + " " +
            h.PMSG2 + " " + h.PMSG1 + "   WEEK ENDING  " + DTOC(h.week_ending, s_.date_style));
    ++LINE;
    DOINFO_ = false;
  }

  Session& s_;
  const ReportParams& p_;
  Table& work_;
  Table& batches_;
  ReportPages pages_;
  int BFROM_ = 0;
  std::string LASTST_;
  bool DOINFO_ = false;
};

// The lines of the range from the history, then from the open batches, into
// TEMP in batch, reference, account and amount order.
Table SelectLines(Session& s, const ReportParams& p) {
  const RecordPredicate in_range = [&p](const Table& t) {
    const int64_t batch = t.Int("TRNBATCHID");
    // Both the batch and the date bounds are included in the range.
    if (batch < p.BFROM || batch > p.BTO) return false;
    const Date day = t.DateOf("TRNDATE");
    return day >= p.SDATE && day <= p.EDATE;
  };
  {
    // The history's batch index reaches the range's lines alone: a report of
    // one batch reads that batch. Within a batch the lines come in record
    // order, as a reading of the whole history would take them.
    Table history = Table::Open(s.dir, s.files.TRNFILE, {s.files.TRNFILE});
    // The first batch of the range need not exist: reading begins at the next higher number in the
    // index.
    history.SeekAtOrAfter(static_cast<double>(p.BFROM));
    const int64_t last = p.BTO;
    // The first predicate ends the reading at the first batch beyond the range, which is valid
    // because the index is in batch order. The second only skips lines, such as those outside the
    // dates.
    history.CopyWhile(
        s.work_dir, kWorkTable, [last](const Table& t) { return t.Int("TRNBATCHID") <= last; },
        in_range);
  }
  Table work = Table::Open(s.work_dir, kWorkTable);
  {
    Table open_lines = Table::Open(s.dir, s.files.ATNFILE);
    // The history copy must come first, since it creates the TEMP table that these lines are added
    // to.
    work.AppendFrom(open_lines, in_range);
  }
  // Indexing after both sources are in merges them into one order. Batch -5 gets the key part "
  // 9995" and batch 12 gets " 10012", so the negative number comes first.
  work.IndexOn(kWorkKey, kWorkTable);
  return work;
}

}  // namespace

std::string BatchKindText(const Session& s, std::string_view TRNTYPE) {
  if (TRNTYPE == "D") return "Deposit   ";
  if (TRNTYPE == "C") return Padded(s.CHK_ID + "s", 10);
  if (TRNTYPE == "P") return "Petty Cash";
  if (TRNTYPE == "J") return "Journal   ";
  if (TRNTYPE == "R") return "Payroll   ";
  return std::string(10, ' ');
}

void PrintBatchReport(Session& s, const ReportParams& p) {
  {
    Table work = SelectLines(s, p);
    Table batches = Table::Open(s.dir, s.files.BATFILE, {s.files.BATFILE});
    BatchReport(s, p, work, batches).Print();
  }
  // The inner block has released the work table and its index before the files are erased.
  DELFILE(s, "temp.dbf");
  DELFILE(s, "temp.ntx");
}

void BATREP(Session& s) {
  ReportParams p = DefaultReportParams(s, ReportRanges::kBatches);
  RunReport(s, {"temp.dbf", "temp.ntx"}, [&] {
    Table batches = Table::Open(s.dir, s.files.BATFILE, {s.files.BATFILE});
    // The form changes `p` in place, and the selection and headings below use those values.
    if (!ReportForm(s, kBatchReportSpec, p)) return;
    ClearRow(s, kBatchReportSpec.first_row, 21, 58);
    if (!ConfirmReport(s, kBatchReportSpec, p)) return;
    SetDevicePrinter(s, true);
    PleaseWait(s, true);
    Table work = SelectLines(s, p);
    PleaseWait(s, false);
    BatchReport(s, p, work, batches).Print();
  });
}

}  // namespace kav
