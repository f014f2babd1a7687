/*
 * Turns generated batches into ledger records in one of two ways, with shared helpers for cheque
 * books, bank clearing and closing a period. PostingSink runs a batch through create, save, close
 * and post, so the tables are up to date after it. BulkSink appends finished rows and keeps
 * account, bank and cheque changes in memory. Those sums must reach the tables before a period
 * closes, and Finish must follow the last batch or the cheque maps and indexes are never written.
 * Refusals become KavError, leaving the caller to abandon the work.
 */
#include "demo/demo_posting.h"

#include <algorithm>
#include <map>

#include "entry/end_of_period.h"
#include "ledger/account_code.h"
#include "ledger/bank_record.h"
#include "ledger/batch_record.h"
#include "ledger/chart_record.h"
#include "ledger/cheque_book.h"
#include "ledger/ledger_tables.h"
#include "ledger/line_posting.h"
#include "ledger/periods.h"
#include "ledger/reconciliation.h"
#include "ledger/transaction_line.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"

namespace kav {
namespace {

KavError DemoError(const std::string& file, const std::string& detail) {
  return KavError(ErrorKind::kDatabase, file, "demo ledger: " + detail);
}

// Both sinks build their lines here, so a field set in this function reaches the posted and the
// bulk ledger alike.
TransactionLine LineOf(const DemoBatch& b, const DemoReference& r, const DemoLine& l) {
  TransactionLine line;
  line.TRNBATCHID = b.BATID;
  line.TRNTYPE = b.BATTYPE;
  line.TRNDATE = b.BATDATE;
  line.TRNREF = r.TRNREF;
  line.TRNBANK = l.TRNBANK;
  line.TRNNARR1 = l.TRNNARR1;
  line.TRNNARR2 = l.TRNNARR2;
  line.TRNACC = l.TRNACC;
  line.TRNAMT = l.TRNAMT;
  return line;
}

// End of period as the screen runs it with the session date `day`, which
// lies past the open period.
void ClosePeriodOn(Session& s, Date day) {
  s.TASKDATE = DTOC(day, s.date_style);
  // The current period becomes the one holding the new day, not the one being closed: closing
  // period 1 on a day in period 2 passes 2 to ClosePeriod.
  s.CURPERIOD = WHATPER(s.cal, day);
  const ClosedPeriod closed = ClosePeriod(s, s.CURPERIOD);
  if (closed.refusal) throw DemoError(s.files.SYSFILE, closed.refusal.message);
}

}  // namespace

void AddChequeBook(Session& s, Table& books, int bank, int first, int last) {
  Transaction change(s.dir);
  ChequeBook::New(bank, first, last).AppendTo(books);
  change.Commit();
}

void ClearItems(Session& s, Date up_to) {
  Transaction change(s.dir);
  Table banks = Table::Open(s.dir, s.files.BNKFILE);
  const std::pair<const std::string&, ItemTable> tables[] = {
      {s.files.BRCFILE, ItemTable::kCheques},
      {s.files.BRBFILE, ItemTable::kDirectDebits},
      {s.files.BRDFILE, ItemTable::kDeposits},
  };
  // One bank table handle serves all three passes, so each pass adds to the totals the previous
  // one left.
  for (const auto& [name, table] : tables) {
    Table items = Table::Open(s.dir, name);
    PresentItemsUpTo(items, table, banks, up_to);
  }
  change.Commit();
}

// ---- Through the screens' functions -----------------------------------------

PostingSink::PostingSink(Session& s)
    : s_(s),
      batch_(BatchTables::Open(s)),
      post_(PostingTables::Open(s)),
      books_(Table::Open(s.dir, s.files.CHKFILE)) {}

void PostingSink::Batch(const DemoBatch& b) {
  s_.TASKDATE = DTOC(b.BATDATE, s_.date_style);
  if (const Refusal why =
          CreateBatch(s_, batch_.batches, b.BATID, b.BATTYPE, b.BATDATE, s_.CHK_ID)) {
    throw DemoError(s_.files.BATFILE, why.message);
  }
  for (const DemoReference& r : b.refs) {
    // Stays empty for batches other than cheques, so SaveReference then gets no extra step to run.
    std::function<void()> mark;
    if (b.BATTYPE == "C") {
      if (!LocateChequeBook(books_, b.bank, r.cheque)) {
        AddChequeBook(s_, books_, b.bank, r.cheque, LastOfBook(r.cheque));
      }
      // Captures the batch and reference by reference, so it may only run while this loop pass
      // lasts. The book is located again because the table's position may have moved since the
      // check above.
      mark = [this, &b, &r] {
        ChequeBook book;
        if (LocateChequeBook(books_, b.bank, r.cheque)) book = ChequeBook::Read(books_);
        if (!book.MarkWritten(r.cheque)) {
          throw DemoError(s_.files.CHKFILE, "no book holds cheque " + r.TRNREF);
        }
        book.WriteMap(books_);
      };
    }
    std::optional<Table> work;
    LoadReference(s_, batch_.lines, b.BATID, r.TRNREF, work);
    // Checked before any line is added, since lines already stored under this reference would
    // otherwise be mixed with the new ones.
    if (work->RecCount() != 0) {
      throw DemoError(s_.files.ATNFILE, "reference " + r.TRNREF + " made twice");
    }
    Money total;
    for (const DemoLine& l : r.lines) {
      LineOf(b, r, l).AppendTo(*work);
      total += l.TRNAMT;
    }
    if (SaveReference(s_, batch_.lines, work, b.BATID, r.TRNREF, total, true, mark) !=
        SaveOutcome::kStored) {
      throw DemoError(s_.files.ATNFILE, "reference " + r.TRNREF + " not stored");
    }
  }
  if (b.state == DemoState::kOpen) return;
  if (const Refusal why = CloseBatch(s_, batch_.batches, batch_.lines, b.BATID)) {
    throw DemoError(s_.files.BATFILE, why.message);
  }
  if (b.state != DemoState::kPosted) return;
  // The session date moves from the entry day to the posting day, so the order of these steps
  // matters.
  s_.TASKDATE = DTOC(b.BATDATEPST, s_.date_style);
  const PostOutcome posted = PostBatch(s_, post_, b.BATID, b.BATDATEPST);
  if (posted.refusal) throw DemoError(s_.files.BATFILE, posted.refusal.message);
  // A post that is not refused can still report lines whose record was missing; either case stops
  // the demo.
  for (const PostedLine& line : posted.lines) {
    if (!line.missing.empty()) throw DemoError(s_.files.ACCFILE, "no record " + line.missing);
  }
}

void PostingSink::EndPeriod(Date day) {
  // If the day is 3 June, items dated up to 27 May are cleared and later ones stay unpresented.
  ClearItems(s_, day - kClearingDays);
  ClosePeriodOn(s_, day);
}

// ---- In bulk ------------------------------------------------------------------

BulkSink::BulkSink(Session& s) : s_(s) {
  // Without their indexes while appending; Finish builds them once.
  history_.emplace(Table::Open(s.dir, s.files.TRNFILE));
  batches_.emplace(Table::Open(s.dir, s.files.BATFILE));
  cheques_.emplace(Table::Open(s.dir, s.files.BRCFILE));
  deposits_.emplace(Table::Open(s.dir, s.files.BRDFILE));
  Table books = Table::Open(s.dir, s.files.CHKFILE);
  for (books.GoTop(); !books.Eof(); books.Skip()) {
    // The record number is kept so that Finish can write the map back to the same record.
    books_.push_back(Book{books.RecNo(), ChequeBook::Read(books)});
  }
}

void BulkSink::MarkCheque(int bank, int number) {
  // The first book from the top that holds it, as the cheque screen finds it.
  auto book = std::find_if(books_.begin(), books_.end(),
                           [bank, number](const Book& k) { return k.book.Holds(bank, number); });
  if (book == books_.end()) {
    books_.push_back(Book{0, ChequeBook::New(bank, number, LastOfBook(number))});
    book = books_.end() - 1;
  }
  book->book.MarkWritten(number);
}

void BulkSink::Batch(const DemoBatch& b) {
  if (b.state != DemoState::kPosted) {
    throw DemoError(s_.files.BATFILE, "batch " + std::to_string(b.BATID) + " is not posted");
  }
  BatchRecord{.BATID = b.BATID,
              .BATTYPE = b.BATTYPE,
              .BATDATE = b.BATDATE,
              .BATDATEPST = b.BATDATEPST,
              .BATPOST = true,
              .BATCLOSED = true}
      .AppendTo(*batches_);
  const bool cheque = b.BATTYPE == "C";
  for (const DemoReference& r : b.refs) {
    if (cheque) MarkCheque(b.bank, r.cheque);
    for (const DemoLine& l : r.lines) {
      const TransactionLine line = LineOf(b, r, l);
      line.AppendTo(*history_);
      // PostLine calls back into MoveChart, MoveBankTotal and AppendItem below, which collect sums
      // instead of updating balances line by line.
      PostLine(*this, line);
    }
  }
}

// Changes of 100 and -40 to one code leave a single 60 to write.
bool BulkSink::MoveChart(const std::string& code, Money amount) {
  // A missing record is found when the sums are written (WriteBalances).
  moved_[code] += amount;
  return true;
}

void BulkSink::MoveBankTotal(int bank, ItemTable items, Money amount) {
  banks_[bank][items] += amount;
}

void BulkSink::AppendItem(ItemTable items, const TransactionLine& line) {
  AppendReconciliationItem(items == ItemTable::kCheques ? *cheques_ : *deposits_, line);
}

void BulkSink::WriteBalances() {
  Table chart = Table::Open(s_.dir, s_.files.ACCFILE, {s_.files.ACCFILE});
  for (const auto& [code, amount] : moved_) {
    ChartRecord account = chart.Seek(code) ? ChartRecord::Read(chart) : ChartRecord();
    // Catches a failed seek as well as a record found under another code.
    if (account.ACCNUMBER != code) throw DemoError(s_.files.ACCFILE, "no record " + code);
    account.ACCBAL += amount;
    account.WriteTo(chart);
  }
  // Without this, a change of 60 in one period would be added again with the next period's.
  moved_.clear();
  Table banks = Table::Open(s_.dir, s_.files.BNKFILE);
  for (const auto& [id, totals] : banks_) {
    if (!LocateBank(banks, id)) continue;
    BankRecord bank = BankRecord::Read(banks);
    // UnpresentedTotal picks the bank field for this kind of item, and the sum is added to what
    // the field already holds.
    for (const auto& [items, amount] : totals) bank.*UnpresentedTotal(items) += amount;
    bank.WriteTo(banks);
  }
  banks_.clear();
}

void BulkSink::EndPeriod(Date day) {
  // Comes first so that clearing and closing see the balances that posting would have left.
  WriteBalances();
  ClearItems(s_, day - kClearingDays);
  ClosePeriodOn(s_, day);
}

void BulkSink::Finish() {
  // Picks up batches added since the last period end; with none, the sums are empty and nothing
  // changes.
  WriteBalances();
  {
    Table books = Table::Open(s_.dir, s_.files.CHKFILE);
    for (const Book& k : books_) {
      if (k.recno == 0) {
        k.book.AppendTo(books);
      } else {
        books.Goto(k.recno);
        k.book.WriteMap(books);
      }
    }
  }
  // The appending handles are closed before the indexes are built over the completed tables.
  history_.reset();
  batches_.reset();
  cheques_.reset();
  deposits_.reset();
  for (const char* code : {"BAT", "BRC", "BRD"}) IndexLedgerTable(s_.dir, s_.files, code);
}

}  // namespace kav
