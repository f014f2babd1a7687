// The records of a ledger put straight into its tables and read back as
// plain values, for the tests of every layer: batches and lines, chart
// records with types and balances, banks, reconciliation items and
// suppliers, the balances and bank totals they lead to, and snapshots of the
// data directory's files to prove a failed change left them as they were.
// It works on a Books, so the ledger layer's tests (books_fixture.h) and the
// screens' (entry_fixture.h) use the same helpers. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ledger/books.h"
#include "ledger/system_record.h"
#include "ledger/transaction_line.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"
#include "support/chart.h"
#include "support/damaged_files.h"
#include "support/write_sweep.h"

namespace kav {

inline Money Cents(int64_t c) { return Money::FromCents(c); }

struct LineRow {
  int batch = 0;
  std::string type;
  std::string ref;  // as stored, 6 characters
  std::string acc;  // compact
  Money amount;
  std::string narr1;
  std::string narr2;
  int bank = 0;
  Date date;
  std::string ledger = "GL";
};

struct BatchRow {
  int id = 0;
  std::string type;
  Date date;
  bool closed = false;
  bool posted = false;
};

// "-100.00" to an exact amount.
inline Money M(std::string_view text) { return VALMONEY(text); }

// A history line: batch, type, reference, account, amount, and where given
// the bank and the narrations.
inline LineRow Trn(int batch, std::string type, std::string ref, std::string acc, Money amount,
                   int bank = 0, std::string narr1 = "", std::string narr2 = "") {
  LineRow line;
  line.batch = batch;
  line.type = std::move(type);
  line.ref = std::move(ref);
  line.acc = std::move(acc);
  line.amount = amount;
  line.bank = bank;
  line.narr1 = std::move(narr1);
  line.narr2 = std::move(narr2);
  return line;
}

class LedgerRecords {
 public:
  // The records of `books`, whose data directory is `root`.
  LedgerRecords(Books& books, std::filesystem::path root) : books_(books), root_(std::move(root)) {}

  // A batch record dated 10/01/26, SYSUNPOST left alone (Batch counts it).
  void AddBatch(int id, const std::string& type, bool closed = false, bool posted = false) {
    Table batches = Table::Open(books_.dir, books_.files.BATFILE, {books_.files.BATFILE});
    batches.AppendBlank();
    batches.SetInt("BATID", id);
    batches.SetStr("BATTYPE", type);
    batches.SetDate("BATDATE", Date::FromYmd(2026, 1, 10));
    batches.SetBool("BATCLOSED", closed);
    batches.SetBool("BATPOST", posted);
  }

  // A line appended to `table` (ATNFILE, TRNFILE or a work table), dated
  // 10/01/26 when the row gives no date.
  void AddLine(const std::string& table, int batch, const std::string& type, const std::string& ref,
               const std::string& acc, Money amount) {
    LineRow l;
    l.batch = batch;
    l.type = type;
    l.ref = ref;
    l.acc = acc;
    l.amount = amount;
    AddLine(table, l);
  }
  void AddLine(const std::string& table, const LineRow& l) {
    Table t = Table::Open(books_.dir, table);
    TransactionLine line;
    line.TRNLEDGER = l.ledger;
    line.TRNBATCHID = l.batch;
    line.TRNTYPE = l.type;
    line.TRNDATE = l.date.IsEmpty() ? Date::FromYmd(2026, 1, 10) : l.date;
    line.TRNREF = l.ref;
    line.TRNBANK = l.bank;
    line.TRNNARR1 = l.narr1;
    line.TRNNARR2 = l.narr2;
    line.TRNACC = l.acc;
    line.TRNAMT = l.amount;
    line.AppendTo(t);
  }

  // A remembered batch of a type, as BATEXIT writes it.
  void Remember(const std::string& type, int id) {
    Table keys = Table::Open(books_.dir, books_.files.BKYFILE);
    keys.AppendBlank();
    keys.SetStr("BKYTRNTYPE", type);
    keys.SetInt("BKYBATCHID", id);
    keys.SetDate("BKYBDATE", Date::FromYmd(2026, 1, 10));
    keys.SetInt("BKYBANKID", 0);
  }

  // The lines of `table` in record order; the open lines; the history.
  std::vector<LineRow> Lines(const std::string& table) {
    std::vector<LineRow> rows;
    Table t = Table::Open(books_.dir, table);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      LineRow l;
      l.ledger = t.Str("TRNLEDGER");
      l.batch = static_cast<int>(t.Int("TRNBATCHID"));
      l.type = t.Str("TRNTYPE");
      l.date = t.DateOf("TRNDATE");
      l.ref = t.Str("TRNREF");
      l.bank = static_cast<int>(t.Int("TRNBANK"));
      l.narr1 = t.Str("TRNNARR1");
      l.narr2 = t.Str("TRNNARR2");
      l.acc = t.Str("TRNACC");
      l.amount = t.Cents("TRNAMT");
      rows.push_back(l);
    }
    return rows;
  }
  std::vector<LineRow> Open() { return Lines(books_.files.ATNFILE); }
  std::vector<LineRow> History() { return Lines(books_.files.TRNFILE); }

  // BATFILE in record order.
  std::vector<BatchRow> Batches() {
    std::vector<BatchRow> rows;
    Table t = Table::Open(books_.dir, books_.files.BATFILE);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      rows.push_back({static_cast<int>(t.Int("BATID")), t.Str("BATTYPE"), t.DateOf("BATDATE"),
                      t.Bool("BATCLOSED"), t.Bool("BATPOST")});
    }
    return rows;
  }

  // BKYFILE as "type:batch:YYYYMMDD" per record.
  std::vector<std::string> Remembered() {
    std::vector<std::string> rows;
    Table t = Table::Open(books_.dir, books_.files.BKYFILE);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      rows.push_back(t.Str("BKYTRNTYPE") + ":" + std::to_string(t.Int("BKYBATCHID")) + ":" +
                     t.DateOf("BKYBDATE").Dtos());
    }
    return rows;
  }

  // Every file of the data directory with its bytes (work files and the
  // print spool left out).
  std::map<std::string, std::string> Snapshot() const { return testing::ReadDirImage(Sweep()); }

  // The sweep of every write of a change over the same files.
  testing::WriteSweep Sweep() const {
    testing::WriteSweep sweep;
    sweep.root = root_;
    sweep.ignore = IsWorkOrSpool;
    return sweep;
  }

  // The files whose bytes differ from `before`, or that came or went.
  std::vector<std::string> ChangedSince(const std::map<std::string, std::string>& before) const {
    return testing::ChangedFiles(before, Snapshot());
  }

  // The work table of a reference and the print spool, which are not ledger
  // data.
  static bool IsWorkOrSpool(const std::string& relative) {
    return relative.rfind("TEMPTRN", 0) == 0 || relative.rfind("PRINTOUT", 0) == 0;
  }

  // Table `name`, with its own index kept in step when `indexed`.
  Table Open(const std::string& name, bool indexed = false) {
    if (indexed) return Table::Open(books_.dir, name, {name});
    return Table::Open(books_.dir, name);
  }

  // A chart record named by its code, with its type and balance.
  void Account(std::string_view code, std::string_view type, Money balance = {}) {
    PutChart(books_, {{.code = std::string(code),
                       .description = std::string(code),
                       .type = std::string(type),
                       .balance = balance}});
  }

  // A batch as the batch register leaves it: an unposted one counts in
  // SYSUNPOST, as it did from its creation.
  void Batch(int id, const std::string& type, bool closed, bool posted = false) {
    AddBatch(id, type, closed, posted);
    if (!posted) AddUnposted(1);
  }

  // A line of a closed batch, in the history.
  void Line(const LineRow& line) { AddLine(books_.files.TRNFILE, line); }

  // A bank on ledger account `account`, with its unpresented totals.
  void Bank(int id, std::string_view description, std::string_view account,
            Money unpresented_cheques = {}, Money unpresented_deposits = {}) {
    Table banks = Open(books_.files.BNKFILE);
    banks.AppendBlank();
    banks.SetInt("BNKID", id);
    banks.SetStr("BNKDESCRIP", description);
    banks.SetStr("BNKACCINT", account);
    banks.SetMoney("BNKUNPCHK", unpresented_cheques);
    banks.SetMoney("BNKUNPDEP", unpresented_deposits);
  }

  // An item of BRCFILE, BRDFILE or BRBFILE (`table` is its file name).
  void Item(const std::string& table, int bank, std::string_view ref, Money amount,
            bool presented) {
    Table items = Open(table, true);
    items.AppendBlank();
    items.SetInt("BRFBANK", bank);
    items.SetStr("BRFREF", ref);
    items.SetStr("BRFNARR", "item " + std::string(ref));
    items.SetDate("BRFDATE", Date::FromYmd(2026, 1, 12));
    items.SetMoney("BRFAMT", amount);
    items.SetBool("BRFPRESENT", presented);
  }

  // A supplier with its outstanding amounts, current period first.
  void Supplier(std::string_view id, const std::array<Money, 5>& outstanding) {
    Table suppliers = Open(books_.files.SUPFILE);
    suppliers.AppendBlank();
    suppliers.SetStr("SUPID", id);
    suppliers.SetStr("SUPDESCRIP", "Supplier " + std::string(id));
    for (size_t i = 0; i < outstanding.size(); ++i) {
      suppliers.SetMoney("SUPAMTOS" + std::to_string(i), outstanding[i]);
    }
  }

  // Adds `n` to SYSUNPOST of the ledger's system record.
  void AddUnposted(int n) {
    Table system = Open(books_.files.SYSFILE);
    LocateSystemRecord(system, books_.PROJID);
    system.SetInt("SYSUNPOST", system.Int("SYSUNPOST") + n);
  }

  // ---- Readers ---------------------------------------------------------------

  // ACCBAL of chart record `code`; a failure of the test when there is none.
  Money Balance(std::string_view code) {
    Table chart = Open(books_.files.ACCFILE, true);
    if (!chart.Seek(code) || chart.Str("ACCNUMBER") != code) {
      ADD_FAILURE() << "no chart record " << code;
      return {};
    }
    return chart.Cents("ACCBAL");
  }

  // The unpresented cheques and deposits of a bank.
  std::pair<Money, Money> BankTotals(int id) {
    Table banks = Open(books_.files.BNKFILE);
    if (!banks.Locate([id](const Table& b) { return b.Int("BNKID") == id; })) {
      ADD_FAILURE() << "no bank " << id;
      return {};
    }
    return {banks.Cents("BNKUNPCHK"), banks.Cents("BNKUNPDEP")};
  }

  // The visible records of `table`.
  int Count(const std::string& table) {
    Table t = Open(table);
    int n = 0;
    for (t.GoTop(); !t.Eof(); t.Skip()) ++n;
    return n;
  }

  // Whether batch `id` is marked posted.
  bool Posted(int id) {
    Table batches = Open(books_.files.BATFILE, true);
    return batches.Seek(static_cast<double>(id)) && batches.Bool("BATPOST");
  }

  static std::string Trim(std::string_view text) { return std::string(kav::Trim(text)); }

 private:
  Books& books_;
  std::filesystem::path root_;
};

}  // namespace kav
