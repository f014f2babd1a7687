#include "ledger/posting.h"

#include <string>
#include <string_view>

#include "ledger/audit_trail.h"
#include "ledger/bank_record.h"
#include "ledger/batch_record.h"
#include "ledger/chart_record.h"
#include "ledger/damage_notice.h"
#include "ledger/line_posting.h"
#include "ledger/system_record.h"
#include "platform/storage/transaction.h"

namespace kav {
namespace {

// Positions `batches` on batch BATCHID; false at Eof when there is none.
bool SeekBatch(Table& batches, int BATCHID) {
  return batches.Seek(static_cast<double>(BATCHID)) && BatchRecord::Read(batches).BATID == BATCHID;
}

// A line's effects straight into the tables, as the batch is posted.
class TablePosting : public PostingTarget {
 public:
  explicit TablePosting(PostingTables& t) : t_(t) {}

  bool MoveChart(const std::string& code, Money amount) override {
    // The key and the balance alone: posting touches nothing else of the
    // record, once for every line.
    Table& chart = t_.chart;
    if (!chart.Seek(code) || chart.Str(ChartRecord::kNumberField) != code) return false;
    const Money balance = chart.Cents(ChartRecord::kBalanceField) + amount;
    if (!chart.Fits(ChartRecord::kBalanceField, balance)) {
      throw BalanceOverflow(chart.name() + ".DBF", code);
    }
    chart.SetMoney(ChartRecord::kBalanceField, balance);
    return true;
  }
  void MoveBankTotal(int bank, ItemTable items, Money amount) override {
    if (!LocateBank(t_.banks, bank)) return;
    BankRecord moved = BankRecord::Read(t_.banks);
    moved.*UnpresentedTotal(items) += amount;
    moved.WriteTo(t_.banks);
  }
  void AppendItem(ItemTable items, const TransactionLine& line) override {
    AppendReconciliationItem(items == ItemTable::kCheques ? t_.cheques : t_.deposits, line);
  }

 private:
  PostingTables& t_;
};

}  // namespace

PostingTables PostingTables::Open(const Books& books) {
  const FileNames& f = books.files;
  const DataDir& dir = books.dir;
  return PostingTables{
      // The history in the order of its batch index, so that a batch's lines
      // are found without reading the rest.
      Table::Open(dir, f.TRNFILE, {f.TRNFILE}),
      Table::Open(dir, f.ACCFILE, {f.ACCFILE}),
      Table::Open(dir, f.BATFILE, {f.BATFILE}),
      Table::Open(dir, f.SYSFILE),
      Table::Open(dir, f.BNKFILE),
      Table::Open(dir, f.BRCFILE, {f.BRCFILE}),
      Table::Open(dir, f.BRDFILE, {f.BRDFILE}),
  };
}

std::vector<PostedLine> ReadBatchLines(Table& history, int BATCHID) {
  std::vector<PostedLine> lines;
  if (!history.Seek(static_cast<double>(BATCHID))) return lines;
  for (; !history.Eof() && history.Int("TRNBATCHID") == BATCHID; history.Skip()) {
    PostedLine line;
    static_cast<TransactionLine&>(line) = TransactionLine::Read(history);
    lines.push_back(std::move(line));
  }
  return lines;
}

Refusal NotPostable(Table& batches, int BATCHID) {
  if (!SeekBatch(batches, BATCHID)) return Refusal("Invalid batch number");
  const BatchRecord batch = BatchRecord::Read(batches);
  if (batch.BATPOST) return Refusal("Batch has already been posted");
  if (!batch.BATCLOSED) return Refusal("Batch has not been closed");
  return {};
}

PostOutcome PostBatch(const Books& books, PostingTables& t, int BATCHID, Date BATDATEPST) {
  // The checks are made once the change has begun, on the tables as they are
  // now: the screen's own check may be stale by the time the user answers.
  Transaction change(books.dir);
  PostOutcome outcome;
  outcome.refusal = DamageNotice(
      {&t.history, &t.chart, &t.batches, &t.system, &t.banks, &t.cheques, &t.deposits});
  if (!outcome.refusal) outcome.refusal = NotPostable(t.batches, BATCHID);
  if (outcome.refusal) return outcome;

  outcome.lines = ReadBatchLines(t.history, BATCHID);
  TablePosting target(t);
  for (PostedLine& line : outcome.lines) line.missing = PostLine(target, line);
  if (!SeekBatch(t.batches, BATCHID)) {
    throw KavError(ErrorKind::kDatabase, books.files.BATFILE,
                   "batch " + std::to_string(BATCHID) + " does not exist");
  }
  BatchRecord posted = BatchRecord::Read(t.batches);
  posted.BATPOST = true;
  posted.BATDATEPST = BATDATEPST;
  posted.WriteTo(t.batches);
  if (!LocateSystemRecord(t.system, books.PROJID)) {
    throw KavError(ErrorKind::kDatabase, books.files.SYSFILE, "no system record for the ledger");
  }
  t.system.SetInt("SYSUNPOST", t.system.Int("SYSUNPOST") - 1);
  // The record of the posting seals the lines as they were posted.
  AuditChange record = Did("posted batch " + std::to_string(BATCHID));
  record.batch = BATCHID;
  record.lines_given = true;
  record.lines.reserve(outcome.lines.size());
  for (const PostedLine& line : outcome.lines) record.lines.push_back(SealedFieldsOf(line));
  outcome.refusal = RecordChange(books, record);
  if (outcome.refusal) return outcome;
  change.Commit();
  return outcome;
}

}  // namespace kav
