/*
 * Prints the batches of a date and number range as five groups by kind, each a grid of batch
 * numbers with a short status mark. SelectBatches filters and indexes the batch register by kind
 * and number, so each group is one unbroken run of records. BatchStatus jumps to the start of each
 * run and reads until the kind changes. A group without batches still prints its caption and a
 * notice, so the report always has something on paper.
 */
#include "reports/batch_status.h"

#include <string>

#include "ledger/batch_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/report_page.h"
#include "shell/report_rows.h"
#include "shell/work_files.h"

namespace kav {

const ReportSpec kBatchStatusSpec{"ACCOUNTING: GENERAL LEDGER: BATCH STATUS",
                                  11,
                                  "Print Batch Status",
                                  false,
                                  "BATCH STATUS REPORT",
                                  5,
                                  10,
                                  ReportRanges::kBatchStatus};

namespace {

constexpr int kGroups = 5;
constexpr int kFirstCell = 3;  // CPOS: the column of the first cell of a line
constexpr int kCellWidth = 10;
constexpr int kLineEnd = 75;   // a cell starting here begins a new line

// The caption and batch kind of group n (1 to 5).
struct Group {
  std::string caption;
  std::string BATTYPE;
};

// Callers keep n between 1 and 5, as any other number would also get the last group.
Group GroupOf(const Session& s, int n) {
  switch (n) {
    case 1:
      return {"DEPOSITS", "D"};
    case 2:
      return {UpperCp437(s.CHK_ID) + "S", "C"};
    case 3:
      return {"PETTY CASH", "P"};
    case 4:
      return {"JOURNALS", "J"};
    default:
      return {"INVOICES", "I"};
  }
}

// Eight rules of nine characters with a blank between them, 79 in all, one rule above each cell of
// a line.
std::string GroupRule() {
  std::string rule;
  for (int i = 0; i < 8; ++i) {
    if (i > 0) rule += ' ';
    rule += std::string(9, '-');
  }
  return rule;
}

// Works as one loop with two states: ENDED means that a caption is due, otherwise the next batch
// is read. The filter and index on batches_ must be in place before Print is called.
class BatchStatus {
 public:
  BatchStatus(Session& s, const ReportParams& p, Table& batches)
      : s_(s), p_(p), batches_(batches), pages_(s, kBatchStatusSpec) {}

  void Print() {
    int& LINE = pages_.LINE;
    int group = 1;
    bool ENDED = true;  // a group is to be opened
    int POS = kFirstCell;
    int count = 0;
    std::string type;
    std::string caption;
    RowColumns(s_, {"row", "group", "batch", "status"});
    for (;;) {
      // After the fifth group there is no sixth: the report ends before a
      // page could be started for nothing.
      if (ENDED && group > kGroups) break;
      // Tested on each pass, so a page may end inside a group; the caption is not repeated on the
      // new page.
      if (pages_.Full()) NewPage();
      if (ENDED) {
        const Group g = GroupOf(s_, group);
        Say(s_, LINE, 0, s_.PGRN + g.caption + s_.PBLK);
        Say(s_, LINE + 1, 0, GroupRule());
        ++group;
        POS = kFirstCell;
        type = g.BATTYPE;
        caption = g.caption;
        RowOut(s_, {"group", caption, "", ""});
        // Finds the first batch of the kind, which the index makes the lowest number of its run.
        // If there is none, the end test below closes the group at once.
        batches_.Locate([&type](const Table& t) { return BatchRecord::Read(t).BATTYPE == type; });
        LINE += 2;
        ENDED = false;
        count = 0;
      }
      const BatchRecord batch = BatchRecord::Read(batches_);
      // The run ends at the first record of another kind or at the end of the table. That record
      // is not skipped, and the next group does its own Locate.
      if (batches_.Eof() || batch.BATTYPE != type) {
        ENDED = true;
        if (count == 0) {
          Say(s_, LINE, 1, "No Batches found here!");
          RowOut(s_, {"none", caption, "", "No Batches found here!"});
        }
        LINE += 3;
        continue;
      }
      // For the first cell POS is 3, so the number fills columns 1 to 4 and the mark columns 5 to
      // 8.
      SayPic(s_, LINE, POS - 2, static_cast<double>(batch.BATID), "9999");
      std::string mark;
      // Posted takes precedence over closed, and a batch that is neither has no mark.
      if (batch.BATPOST) {
        mark = "pstd";
      } else if (batch.BATCLOSED) {
        mark = "clos";
      }
      if (!mark.empty()) Say(s_, LINE, POS + 2, mark);
      RowOut(s_, {"batch", caption, std::to_string(batch.BATID), mark});
      ++count;
      POS += kCellWidth;
      // Cells start at 3, 13 and so on up to 73, eight to a line; the next would be 83, so the
      // line wraps.
      if (POS >= kLineEnd) {
        POS = kFirstCell;
        ++LINE;
      }
      batches_.Skip();
    }
    // Needs no test for a started page, because the five captions are printed even when no batch
    // is selected.
    Eject(s_);
  }

 private:
  void NewPage() {
    const Session& s = s_;
    PRTITLE(s_, kBatchStatusSpec.name, pages_.PAGE);
    Say(s_, 4, 0, " Batch  from  " + s.PBLU + STR(p_.BFROM, 4) + s.PBLK);
    Say(s_, 4, 32, "Report from  " + s.PBLU + DTOC(p_.SDATE, s.date_style) + s.PBLK);
    Say(s_, 5, 0, "          to  " + s.PBLU + STR(p_.BTO, 4) + s.PBLK);
    Say(s_, 5, 32, "         to  " + s.PBLU + DTOC(p_.EDATE, s.date_style) + s.PBLK);
    pages_.LINE = 8;
    ++pages_.PAGE;
  }

  Session& s_;
  const ReportParams& p_;
  Table& batches_;
  ReportPages pages_;
};

Table SelectBatches(Session& s, const ReportParams& p) {
  Table batches = Table::Open(s.dir, s.files.BATFILE);
  // The filter holds a reference to `p` and stays with the returned table, so `p` must outlive
  // that table. Both ends of the date and number ranges are included.
  batches.SetFilter([&p](const Table& t) {
    const BatchRecord batch = BatchRecord::Read(t);
    const Date day = batch.BATDATE;
    const int64_t id = batch.BATID;
    return day >= p.SDATE && day <= p.EDATE && id >= p.BFROM && id <= p.BTO;
  });
  // Equal kinds must lie together for Print, which stops a group at the first change of kind.
  batches.IndexOn(BatchRecord::kTypeNumberKey, WorkFileName(s, "TEMP"));
  return batches;
}

}  // namespace

void PrintBatchStatus(Session& s, const ReportParams& p) {
  {
    Table batches = SelectBatches(s, p);
    BatchStatus(s, p, batches).Print();
  }
  // The index is erased only after the block above has released the table that uses it.
  DELFILE(s, "temp.ntx");
}

void BATSTAT(Session& s) {
  // Declared outside the lambda, which fills it through AskReport and then passes it by reference
  // to the selection and the printout.
  ReportParams p = DefaultReportParams(s, ReportRanges::kBatchStatus);
  RunReport(s, {"temp.ntx"}, [&] {
    if (!AskReport(s, kBatchStatusSpec, p)) return;
    s.screen.Say(10, 2, " ");
    SetDevicePrinter(s, true);
    Table batches = SelectBatches(s, p);
    BatchStatus(s, p, batches).Print();
  });
}

}  // namespace kav
