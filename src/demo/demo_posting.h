// How the demo's batches reach the ledger: one batch at a time through the
// functions the entry, posting and end-of-period screens use, or, for a long
// history, appended in bulk with the balances posting would give them. Both
// leave the same tables (tests/demo/demo_ledger_test.cpp holds them to that).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "demo/demo_history.h"
#include "entry/batch_register.h"
#include "ledger/cheque_book.h"
#include "ledger/line_posting.h"
#include "ledger/posting.h"
#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav {

// Items the bank has seen this many days after they were written count as
// presented when the demo reconciles its banks.
inline constexpr int kClearingDays = 7;

class DemoSink {
 public:
  virtual ~DemoSink() = default;
  // Enters the batch on its day, then closes and posts it as its state says.
  virtual void Batch(const DemoBatch& b) = 0;
  // Closes the open period on `day`, a day after it: the banks are
  // reconciled up to kClearingDays before it (ClearItems), then ClosePeriod.
  virtual void EndPeriod(Date day) = 0;
  // Writes whatever is still held back; once, after the last batch.
  virtual void Finish() {}
};

// Through the screens' own functions: CreateBatch; LoadReference and
// SaveReference per reference (a cheque marked written in the same change,
// its book added first when no book holds the number); CloseBatch;
// PostBatch; ClosePeriod.
class PostingSink : public DemoSink {
 public:
  explicit PostingSink(Session& s);
  void Batch(const DemoBatch& b) override;
  void EndPeriod(Date day) override;

 private:
  Session& s_;
  BatchTables batch_;
  PostingTables post_;
  Table books_;  // CHKFILE
};

// Posted batches only, appended straight to BATFILE, TRNFILE and the item
// tables; the chart balances and bank totals that posting would give are
// summed in memory and written at each end of period, the cheque maps at
// Finish, which also rebuilds the indexes left out while appending.
// Throws KavError for a batch that is not posted.
class BulkSink : public DemoSink, private PostingTarget {
 public:
  explicit BulkSink(Session& s);
  void Batch(const DemoBatch& b) override;
  void EndPeriod(Date day) override;
  void Finish() override;

 private:
  struct Book {
    uint32_t recno = 0;  // 0 for a book made here
    ChequeBook book;
  };
  void MarkCheque(int bank, int number);
  void WriteBalances();
  // Each line goes through PostLine like a posted one, into these sums.
  bool MoveChart(const std::string& code, Money amount) override;
  void MoveBankTotal(int bank, ItemTable items, Money amount) override;
  void AppendItem(ItemTable items, const TransactionLine& line) override;

  Session& s_;
  std::optional<Table> history_, batches_, cheques_, deposits_;
  std::unordered_map<std::string, Money> moved_;  // chart code -> change not yet written
  // bank -> unpresented totals' change not yet written
  std::unordered_map<int, std::map<ItemTable, Money>> banks_;
  std::vector<Book> books_;
};

// The bank's statement up to `up_to`: every item of BRCFILE, BRBFILE and
// BRDFILE dated on or before it and not yet presented is marked presented
// and taken out of its bank's unpresented total, as the reconciliation
// screen does item by item; one change.
void ClearItems(Session& s, Date up_to);

// Appends a cheque book of `bank` from `first` to `last` with an unused map,
// as the cheque-book screen does.
void AddChequeBook(Session& s, Table& books, int bank, int first, int last);

}  // namespace kav
