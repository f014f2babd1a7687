#include "demo/demo_posting.h"

#include <algorithm>
#include <map>

#include "banking/cheque_books.h"
#include "entry/end_of_period.h"
#include "ledger/account_code.h"
#include "ledger/ledger_tables.h"
#include "ledger/transaction_line.h"
#include "platform/error.h"
#include "platform/transaction.h"

namespace kav {
namespace {

constexpr int kLastChequeNumber = 999'999;

KavError DemoError(const std::string& file, const std::string& detail) {
  return KavError(ErrorKind::kDatabase, file, "demo ledger: " + detail);
}

void PutLine(Table& t, const DemoBatch& b, const DemoReference& r, const DemoLine& l) {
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
  line.AppendTo(t);
}

// The book of `bank` holding cheque `number`, searched from the top as the
// cheque screen searches; Eof when none does.
bool LocateBook(Table& books, int bank, int number) {
  return books.Locate([bank, number](const Table& t) {
    return t.Int("CHKBANK") == bank && t.Int("CHKFIRST") <= number && number <= t.Int("CHKLAST");
  });
}

}  // namespace

int LastOfBook(int first) { return std::min(first + kChequesPerBook - 1, kLastChequeNumber); }

void AddChequeBook(Session& s, Table& books, int bank, int first, int last) {
  Transaction change(s.dir);
  books.AppendBlank();
  books.SetInt("CHKBANK", bank);
  books.SetInt("CHKFIRST", first);
  books.SetInt("CHKLAST", last);
  books.SetStr("CHKMAP", std::string(kChequesPerBook, ' '));
  change.Commit();
}

void ClearItems(Session& s, Date up_to) {
  Transaction change(s.dir);
  std::map<int64_t, Money> cheques;
  std::map<int64_t, Money> deposits;
  auto clear = [&s, up_to](const std::string& name, std::map<int64_t, Money>& taken) {
    Table items = Table::Open(s.dir, name);
    items.ReplaceFor(
        [up_to](const Table& t) { return !t.Bool("BRFPRESENT") && t.DateOf("BRFDATE") <= up_to; },
        [&taken](Table& t) {
          t.SetBool("BRFPRESENT", true);
          taken[t.Int("BRFBANK")] += t.Cents("BRFAMT");
        });
  };
  clear(s.files.BRCFILE, cheques);
  clear(s.files.BRBFILE, cheques);
  clear(s.files.BRDFILE, deposits);
  Table banks = Table::Open(s.dir, s.files.BNKFILE);
  for (banks.GoTop(); !banks.Eof(); banks.Skip()) {
    const int64_t id = banks.Int("BNKID");
    banks.SetMoney("BNKUNPCHK", banks.Cents("BNKUNPCHK") - cheques[id]);
    banks.SetMoney("BNKUNPDEP", banks.Cents("BNKUNPDEP") - deposits[id]);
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
  CreateBatch(s_, batch_.batches, b.BATID, b.BATTYPE, b.BATDATE);
  for (const DemoReference& r : b.refs) {
    std::function<void()> mark;
    if (b.BATTYPE == "C") {
      if (!LocateBook(books_, b.bank, r.cheque)) {
        AddChequeBook(s_, books_, b.bank, r.cheque, LastOfBook(r.cheque));
      }
      mark = [this, &b, &r] {
        if (!LocateBook(books_, b.bank, r.cheque)) {
          throw DemoError(s_.files.CHKFILE, "no book holds cheque " + r.TRNREF);
        }
        std::string map = books_.Str("CHKMAP");
        map[static_cast<size_t>(r.cheque - books_.Int("CHKFIRST"))] = 'W';
        books_.SetStr("CHKMAP", map);
      };
    }
    std::optional<Table> work;
    LoadReference(s_, batch_.lines, b.BATID, r.TRNREF, work);
    if (work->RecCount() != 0) {
      throw DemoError(s_.files.ATNFILE, "reference " + r.TRNREF + " made twice");
    }
    Money total;
    for (const DemoLine& l : r.lines) {
      PutLine(*work, b, r, l);
      total += l.TRNAMT;
    }
    if (SaveReference(s_, batch_.lines, work, b.BATID, r.TRNREF, total, true, mark) !=
        SaveOutcome::kStored) {
      throw DemoError(s_.files.ATNFILE, "reference " + r.TRNREF + " not stored");
    }
  }
  if (b.state == DemoState::kOpen) return;
  CloseBatch(s_, batch_.batches, batch_.lines, b.BATID);
  if (b.state != DemoState::kPosted) return;
  s_.TASKDATE = DTOC(b.BATDATEPST, s_.date_style);
  for (const PostedLine& line : PostBatch(s_, post_, b.BATID, b.BATDATEPST)) {
    if (!line.missing.empty()) throw DemoError(s_.files.ACCFILE, "no record " + line.missing);
  }
}

void PostingSink::EndPeriod(Date day) {
  s_.TASKDATE = DTOC(day, s_.date_style);
  ClearItems(s_, day - kClearingDays);
  ClosePeriod(s_);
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
    books_.push_back(Book{books.RecNo(), static_cast<int>(books.Int("CHKBANK")),
                          static_cast<int>(books.Int("CHKFIRST")),
                          static_cast<int>(books.Int("CHKLAST")), books.Str("CHKMAP")});
  }
}

void BulkSink::MarkCheque(int bank, int number) {
  auto holds = [bank, number](const Book& k) {
    return k.bank == bank && k.first <= number && number <= k.last;
  };
  // The first book from the top that holds it, as the cheque screen finds it.
  auto book = std::find_if(books_.begin(), books_.end(), holds);
  if (book == books_.end()) {
    books_.push_back(Book{0, bank, number, LastOfBook(number), std::string(kChequesPerBook, ' ')});
    book = books_.end() - 1;
  }
  Book* found = &*book;
  found->map[static_cast<size_t>(number - found->first)] = 'W';
}

void BulkSink::Batch(const DemoBatch& b) {
  if (b.state != DemoState::kPosted) {
    throw DemoError(s_.files.BATFILE, "batch " + std::to_string(b.BATID) + " is not posted");
  }
  Table& batches = *batches_;
  batches.AppendBlank();
  batches.SetInt("BATID", b.BATID);
  batches.SetDate("BATDATE", b.BATDATE);
  batches.SetStr("BATTYPE", b.BATTYPE);
  batches.SetBool("BATPOST", true);
  batches.SetBool("BATCLOSED", true);
  batches.SetDate("BATDATEPST", b.BATDATEPST);
  const bool cheque = b.BATTYPE == "C";
  for (const DemoReference& r : b.refs) {
    if (cheque) MarkCheque(b.bank, r.cheque);
    for (const DemoLine& l : r.lines) {
      PutLine(*history_, b, r, l);
      auto codes = codes_.find(l.TRNACC);
      if (codes == codes_.end()) codes = codes_.emplace(l.TRNACC, BalanceCodes(l.TRNACC)).first;
      for (const std::string& code : codes->second) moved_[code] += l.TRNAMT;
      if (l.TRNBANK <= 0) continue;
      // As posting does: the bank's total of its kind, and the item.
      if (cheque) banks_[l.TRNBANK].cheques += l.TRNAMT;
      if (b.BATTYPE == "D") banks_[l.TRNBANK].deposits += l.TRNAMT;
      Table& items = cheque ? *cheques_ : *deposits_;
      items.AppendBlank();
      items.SetInt("BRFBANK", l.TRNBANK);
      items.SetStr("BRFREF", r.TRNREF);
      items.SetStr("BRFNARR", l.TRNNARR1);
      items.SetDate("BRFDATE", b.BATDATE);
      items.SetMoney("BRFAMT", l.TRNAMT);
      items.SetBool("BRFPRESENT", false);
    }
  }
}

void BulkSink::WriteBalances() {
  Table chart = Table::Open(s_.dir, s_.files.ACCFILE, {s_.files.ACCFILE});
  for (const auto& [code, amount] : moved_) {
    if (!chart.Seek(code) || chart.Str("ACCNUMBER") != code) {
      throw DemoError(s_.files.ACCFILE, "no record " + code);
    }
    chart.SetMoney("ACCBAL", chart.Cents("ACCBAL") + amount);
  }
  moved_.clear();
  Table banks = Table::Open(s_.dir, s_.files.BNKFILE);
  for (const auto& [id, totals] : banks_) {
    const int bank = id;
    if (!banks.Locate([bank](const Table& t) { return t.Int("BNKID") == bank; })) continue;
    banks.SetMoney("BNKUNPCHK", banks.Cents("BNKUNPCHK") + totals.cheques);
    banks.SetMoney("BNKUNPDEP", banks.Cents("BNKUNPDEP") + totals.deposits);
  }
  banks_.clear();
}

void BulkSink::EndPeriod(Date day) {
  WriteBalances();
  s_.TASKDATE = DTOC(day, s_.date_style);
  ClearItems(s_, day - kClearingDays);
  ClosePeriod(s_);
}

void BulkSink::Finish() {
  WriteBalances();
  {
    Table books = Table::Open(s_.dir, s_.files.CHKFILE);
    for (const Book& k : books_) {
      if (k.recno == 0) {
        books.AppendBlank();
        books.SetInt("CHKBANK", k.bank);
        books.SetInt("CHKFIRST", k.first);
        books.SetInt("CHKLAST", k.last);
      } else {
        books.Goto(k.recno);
      }
      books.SetStr("CHKMAP", k.map);
    }
  }
  history_.reset();
  batches_.reset();
  cheques_.reset();
  deposits_.reset();
  for (const char* code : {"BAT", "BRC", "BRD"}) IndexLedgerTable(s_.dir, s_.files, code);
}

}  // namespace kav
