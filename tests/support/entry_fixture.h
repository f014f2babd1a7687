// A ledger for the entry tests: the ledger fixture with a small chart (two
// headings and four accounts), and helpers that put batches and lines into
// the tables, read them back as plain values, and snapshot the data
// directory's files to prove a failed change left them as they were.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ledger/account_code.h"
#include "ledger/transaction_line.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/headless_console.h"
#include "platform/values/money.h"
#include "platform/values/text.h"
#include "support/damaged_files.h"
#include "support/ledger_fixture.h"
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

class EntryFixture : public LedgerFixture {
 public:
  EntryFixture() {
    Table chart = Table::Open(s().dir, s().files.ACCFILE, {s().files.ACCFILE});
    auto add = [&chart](const char* code, const char* description) {
      chart.AppendBlank();
      chart.SetStr("ACCNUMBER", code);
      chart.SetStr("ACCDESCRIP", description);
    };
    // Headings and sub-headings in the chart's own form: heading + "00" or
    // heading + sub-heading, then two blanks.
    add("100000  ", "ASSETS");
    add("100010  ", "CASH AT BANK AND IN HAND");
    add("10001001", "Bank current account");
    add("10001002", "Petty cash float");
    add("500000  ", "EXPENSES");
    add("500010  ", "PRODUCTION COSTS");
    add("50001001", "Film stock");
    add("50001002", "Catering");
  }

  void AddBatch(int id, const std::string& type, bool closed = false, bool posted = false) {
    Table batches = Table::Open(s().dir, s().files.BATFILE, {s().files.BATFILE});
    batches.AppendBlank();
    batches.SetInt("BATID", id);
    batches.SetStr("BATTYPE", type);
    batches.SetDate("BATDATE", Date::FromYmd(2026, 1, 10));
    batches.SetBool("BATCLOSED", closed);
    batches.SetBool("BATPOST", posted);
  }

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
    Table t = Table::Open(s().dir, table);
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
    Table keys = Table::Open(s().dir, s().files.BKYFILE);
    keys.AppendBlank();
    keys.SetStr("BKYTRNTYPE", type);
    keys.SetInt("BKYBATCHID", id);
    keys.SetDate("BKYBDATE", Date::FromYmd(2026, 1, 10));
    keys.SetInt("BKYBANKID", 0);
  }

  std::vector<LineRow> Lines(const std::string& table) {
    std::vector<LineRow> rows;
    Table t = Table::Open(s().dir, table);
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
  std::vector<LineRow> Open() { return Lines(s().files.ATNFILE); }
  std::vector<LineRow> History() { return Lines(s().files.TRNFILE); }

  std::vector<BatchRow> Batches() {
    std::vector<BatchRow> rows;
    Table t = Table::Open(s().dir, s().files.BATFILE);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      rows.push_back({static_cast<int>(t.Int("BATID")), t.Str("BATTYPE"), t.DateOf("BATDATE"),
                      t.Bool("BATCLOSED"), t.Bool("BATPOST")});
    }
    return rows;
  }

  // BKYFILE as "type:batch:YYYYMMDD" per record.
  std::vector<std::string> Remembered() {
    std::vector<std::string> rows;
    Table t = Table::Open(s().dir, s().files.BKYFILE);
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
    sweep.root = dir();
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

  static std::string Trim(std::string_view text) { return std::string(kav::Trim(text)); }
};

}  // namespace kav
