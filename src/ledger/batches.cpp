#include "ledger/batches.h"

#include "ledger/audit_trail.h"
#include "ledger/batch_record.h"
#include "ledger/damage_notice.h"
#include "ledger/system_record.h"
#include "ledger/transaction_line.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "platform/values/text.h"

namespace kav {
namespace {

RecordPredicate OfBatch(int BATCHID) {
  return [BATCHID](const Table& t) { return t.Int("TRNBATCHID") == BATCHID; };
}

// `e` in at most 79 columns, the line the program ends with: the bytes the
// field held go first, as its record and field name it already.
KavError InMessageWidth(const KavError& e) {
  constexpr size_t kWidth = 79;
  const std::string line = e.what();
  if (line.size() <= kWidth) return e;
  const size_t around = line.size() - e.detail().size();  // the kind and the file
  std::string detail = e.detail();
  const size_t held = detail.rfind(" (\"");
  if (held != std::string::npos) detail.resize(held);
  if (around + detail.size() > kWidth) detail.resize(kWidth > around ? kWidth - around : 0);
  return KavError(e.kind(), e.file(), detail);
}

// The batch screen's words for batch BATCHID of `batches` when it no longer
// takes lines: closed, or posted (which a batch is only once closed). Throws
// KavError when the batch does not exist.
Refusal NotOpen(const Books& books, Table& batches, int BATCHID) {
  if (!batches.Seek(static_cast<double>(BATCHID))) {
    throw KavError(ErrorKind::kDatabase, books.files.BATFILE,
                   "batch " + std::to_string(BATCHID) + " does not exist");
  }
  const BatchRecord batch = BatchRecord::Read(batches);
  if (batch.BATCLOSED || batch.BATPOST) return Refusal("Batch has been closed");
  return {};
}

// The batch screen's words on Accept for a number BATFILE already holds, which
// can then not be made a new batch of type BTYPE: a batch of another type, a
// closed one, or one that is open.
Refusal InUse(const Table& batches, std::string_view BTYPE, std::string_view CHK_ID) {
  const BatchRecord batch = BatchRecord::Read(batches);
  if (batch.BATTYPE != Padded(BTYPE, 1)) return Refusal(NotOfTypeMessage(CHK_ID, BTYPE));
  if (batch.BATCLOSED) return Refusal("Batch closed");
  return Refusal("Batch number in use");
}

}  // namespace

std::string NotOfTypeMessage(std::string_view CHK_ID, std::string_view type) {
  if (type == "C") return "Not a " + std::string(CHK_ID) + " requisitions batch";
  if (type == "D") return "Not a deposit batch";
  if (type == "P") return "Not a petty cash batch";
  return "Not a journal entry batch";
}

Refusal CreateBatch(const Books& books, Table& batches, int BATCHID, std::string_view BTYPE,
                    Date BATDATE, std::string_view CHK_ID) {
  Table system = Table::Open(books.dir, books.files.SYSFILE);
  // Checked once the change has begun: the screen looked before creating.
  Transaction change(books.dir);
  if (Refusal damage = DamageNotice({&batches, &system})) return damage;
  if (batches.Seek(static_cast<double>(BATCHID))) return InUse(batches, BTYPE, CHK_ID);
  if (!LocateSystemRecord(system, books.PROJID)) {
    throw KavError(ErrorKind::kDatabase, books.files.SYSFILE, "no system record for the ledger");
  }
  system.SetInt("SYSUNPOST", system.Int("SYSUNPOST") + 1);
  BatchRecord batch;
  batch.BATID = BATCHID;
  batch.BATTYPE = BTYPE;
  batch.BATDATE = BATDATE;
  batch.AppendTo(batches);
  if (Refusal r = RecordChange(books, Did("batch " + std::to_string(BATCHID) + " created, type " +
                                          std::string(BTYPE)))) {
    return r;
  }
  change.Commit();
  return {};
}

Refusal CloseBatch(const Books& books, Table& batches, Table& lines, int BATCHID) {
  Table history = Table::Open(books.dir, books.files.TRNFILE);
  // Checked once the change has begun: the screen asked before its question.
  Transaction change(books.dir);
  if (Refusal damage = DamageNotice({&batches, &lines, &history})) return damage;
  if (Refusal why = NotOpen(books, batches, BATCHID)) return why;
  BatchRecord closed = BatchRecord::Read(batches);
  closed.BATCLOSED = true;
  closed.WriteTo(batches);
  history.AppendFrom(lines, OfBatch(BATCHID));
  lines.DeleteFor(OfBatch(BATCHID));
  lines.Pack();
  if (Refusal r = RecordChange(books, Did("closed batch " + std::to_string(BATCHID)))) return r;
  change.Commit();
  return {};
}

void LoadReference(const Books& books, Table& lines, int BATCHID, std::string_view ref,
                   std::optional<Table>& work) {
  work.reset();
  const std::string key = Padded(ref, 6);
  try {
    lines.CopyTo(books.work_dir, kWorkLines, [BATCHID, &key](const Table& t) {
      if (t.Int("TRNBATCHID") != BATCHID || t.Str("TRNREF") != key) return false;
      // Read whole here, so that a damaged line is named where the user's
      // data is, not in the work table read later.
      TransactionLine::Read(t);
      return true;
    });
  } catch (const KavError& e) {
    throw InMessageWidth(e);
  }
  work.emplace(Table::Open(books.work_dir, kWorkLines));
}

Refusal ReplaceReference(const Books& books, Table& lines, Table& work, int BATCHID,
                         std::string_view ref, const std::function<void()>& also,
                         const std::vector<const Table*>& also_reads) {
  const std::string key = Padded(ref, 6);
  auto of_reference = [BATCHID, &key](const Table& t) {
    return t.Int("TRNBATCHID") == BATCHID && t.Str("TRNREF") == key;
  };
  Table batches = Table::Open(books.dir, books.files.BATFILE, {books.files.BATFILE});
  // Checked once the change has begun: the batch was open when the screen
  // accepted it, but may have been closed or posted since.
  Transaction change(books.dir);
  std::vector<const Table*> reads{&lines, &batches};
  reads.insert(reads.end(), also_reads.begin(), also_reads.end());
  if (Refusal damage = DamageNotice(reads)) return damage;
  if (Refusal why = NotOpen(books, batches, BATCHID)) return why;
  lines.DeleteFor(of_reference);
  lines.Pack();
  lines.AppendFrom(work);
  if (also) also();
  if (Refusal r = RecordChange(books, Did("reference " + std::string(TrimRight(key)) +
                                          " of batch " + std::to_string(BATCHID) + " saved: " +
                                          std::to_string(work.RecCount()) + " lines"))) {
    return r;
  }
  change.Commit();
  return {};
}

}  // namespace kav
