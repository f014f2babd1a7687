// A power cut in the middle of a change of the ledger, for the tests of
// every layer that changes it: a ledger of the small chart with a bank,
// batch 1 (deposits) posted, batch 2 (cheques) closed and batch 3 (a
// journal) open. A change's disk operations are recorded; every state the
// files could be left in (power_cut.h, a sample of them in the ordinary
// run) is opened again as the program would open it, and must be the ledger
// as it was before the change or as it is after it, with its invariants
// holding:
//  - every heading and sub-heading equals the sum of the accounts beneath it;
//  - each account's balance equals its lines in the posted batches' history,
//    so each batch is posted whole or not at all;
//  - SYSUNPOST is the number of batches not posted;
//  - each bank's totals equal its items not presented, and the items are the
//    bank lines of the posted batches;
//  - lines of a closed batch are all in the history, none left open;
//  - no change leaves a permanent index stale;
//  - a closed period has a row for every balance and its "----P&LA" row, and
//    the open period moved with them; an open period has no rows;
//  - the audit trail's chain is whole and it seals every posted batch as it
//    stands, so a change and its record are one.
// Header-only.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ledger/account_code.h"
#include "ledger/audit_verify.h"
#include "ledger/books.h"
#include "ledger/layouts.h"
#include "ledger/periods.h"
#include "ledger/posting.h"
#include "ledger/profit_and_loss.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/disk_ops.h"
#include "platform/storage/power_cut.h"
#include "support/bank_records.h"
#include "support/ledger_records.h"

namespace kav {

class PowerCutLedger {
 public:
  // Lays the ledger down through `records`, the helpers on `books`.
  PowerCutLedger(Books& books, LedgerRecords& records) : books_(books) {
    LedgerRecords& r = records;
    PutBank(books_, {1, "Main account", "10001001", "", "", 0, 0});
    // Batch 1, a deposit, and batch 2, cheques, closed; batch 3, a journal,
    // still open with its lines among the open ones.
    r.Batch(1, "D", true);
    r.Line(Trn(1, "D", "000101", "10001001", M("500.00"), 1, "Takings"));
    r.Line(Trn(1, "D", "000101", "50001002", M("-500.00")));
    r.Batch(2, "C", true);
    r.Line(Trn(2, "C", "001001", "10001001", M("-120.00"), 1, "Stock"));
    r.Line(Trn(2, "C", "001001", "50001001", M("120.00")));
    r.Line(Trn(2, "C", "001002", "10001001", M("-30.00"), 1, "Lunch"));
    r.Line(Trn(2, "C", "001002", "50001002", M("30.00")));
    // The full run posts a batch of many pages as well.
    const int more_cheques = std::getenv("KAV_POWER_CUT_FULL") ? 400 : 0;
    for (int i = 0; i < more_cheques; ++i) {
      const std::string ref = std::to_string(100000 + i);
      const Money amount = Money::FromCents(100 + i);
      r.Line(Trn(2, "C", ref, "10001001", -amount, 1, "Cheque " + ref));
      r.Line(Trn(2, "C", ref, i % 2 ? "50001001" : "50001002", amount));
    }
    r.Batch(3, "J", false);
    r.AddLine(books_.files.ATNFILE, Trn(3, "J", "J1", "50001001", M("75.25")));
    r.AddLine(books_.files.ATNFILE, Trn(3, "J", "J1", "10001002", M("-75.25")));
    PostingTables t = PostingTables::Open(books_);
    EXPECT_FALSE(PostBatch(books_, t, 1, Date::FromYmd(2026, 1, 15)).refusal);
  }

  // `change` recorded, then every sampled power-cut state of it recovered
  // and checked.
  void ExpectEveryPowerCutRecovers(const std::function<void()>& change) {
    FlushAllTables();
    const std::filesystem::path root = books_.dir.root();
    const FileImages before = ReadFileImages(root);
    DiskOpLog::Start(root);
    change();
    FlushAllTables();
    std::vector<DiskOp> ops = DiskOpLog::Stop();
    const FileImages after = ReadFileImages(root);
    ASSERT_TRUE(before != after) << "nothing changed";
    ExpectNoIndexStale();
    ExpectInvariants(books_.dir);

    const PowerCutStates states(before, std::move(ops));
    const PowerCutTally tally =
        RecoverSampledStates(states, before, after, [&](size_t i, const DataDir& recovered) {
          SCOPED_TRACE(states.Describe(i));
          ExpectInvariants(recovered);
          return !::testing::Test::HasFailure();
        });
    EXPECT_EQ(tally.neither, std::vector<std::string>{}) << "neither the ledger before nor after";
    EXPECT_GT(tally.as_before, 0u);
    EXPECT_GT(tally.as_after, 0u);
    tried_ += tally.as_before + tally.as_after;
    states_ += states.size();
  }

  // The change kept every permanent index in step: none needs a rebuild.
  void ExpectNoIndexStale() {
    for (const LedgerTable& table : LedgerTables()) {
      if (table.index_key.empty()) continue;
      const std::string& name = books_.files.ByCode(table.code);
      if (!books_.dir.Exists(name, ".DBF")) continue;
      EXPECT_FALSE(Table::Open(books_.dir, name, {name}).IndexRebuiltAtOpen()) << name << " stale";
    }
  }

  // Every invariant of the ledger in `dir`.
  void ExpectInvariants(const DataDir& dir) {
    const FileNames& f = books_.files;
    std::set<int> posted, closed, unposted;
    {
      Table batches = Table::Open(dir, f.BATFILE, {f.BATFILE});
      for (batches.GoTop(); !batches.Eof(); batches.Skip()) {
        const int id = static_cast<int>(batches.Int("BATID"));
        (batches.Bool("BATPOST") ? posted : unposted).insert(id);
        if (batches.Bool("BATCLOSED")) closed.insert(id);
      }
    }
    std::map<std::string, Money> posted_on;
    std::map<int, Money> bank_lines;  // bank -> sum of its posted bank lines
    int bank_line_count = 0;
    {
      Table history = Table::Open(dir, f.TRNFILE);
      for (history.GoTop(); !history.Eof(); history.Skip()) {
        const int batch = static_cast<int>(history.Int("TRNBATCHID"));
        EXPECT_TRUE(closed.count(batch)) << "history line of open batch " << batch;
        if (!posted.count(batch)) continue;
        posted_on[history.Str("TRNACC")] += history.Cents("TRNAMT");
        if (history.Int("TRNBANK") > 0) {
          bank_lines[static_cast<int>(history.Int("TRNBANK"))] += history.Cents("TRNAMT");
          ++bank_line_count;
        }
      }
      Table open_lines = Table::Open(dir, f.ATNFILE);
      for (open_lines.GoTop(); !open_lines.Eof(); open_lines.Skip()) {
        EXPECT_FALSE(closed.count(static_cast<int>(open_lines.Int("TRNBATCHID"))))
            << "open line of a closed batch";
      }
    }
    std::map<std::string, Money> chart;
    {
      Table accounts = Table::Open(dir, f.ACCFILE, {f.ACCFILE});
      for (accounts.GoTop(); !accounts.Eof(); accounts.Skip()) {
        chart[accounts.Str("ACCNUMBER")] = accounts.Cents("ACCBAL");
      }
    }
    for (const auto& [code, balance] : chart) {
      Money expected;
      if (IFSHED(code)) {
        for (const auto& [other, b] : chart) {
          if (!IFSHED(other) && (IFHED(code) ? HEDCOD(other) : SHDCOD(other)) == code) {
            expected += b;
          }
        }
      } else if (auto it = posted_on.find(code); it != posted_on.end()) {
        expected = it->second;
      }
      EXPECT_EQ(balance, expected) << code;
    }
    std::map<int, Money> unpresented, all_items;
    int items = 0;
    for (const std::string& table : {f.BRCFILE, f.BRDFILE}) {
      Table t = Table::Open(dir, table, {table});
      for (t.GoTop(); !t.Eof(); t.Skip()) {
        ++items;
        all_items[static_cast<int>(t.Int("BRFBANK"))] += t.Cents("BRFAMT");
        if (!t.Bool("BRFPRESENT"))
          unpresented[static_cast<int>(t.Int("BRFBANK"))] += t.Cents("BRFAMT");
      }
    }
    EXPECT_EQ(items, bank_line_count);
    EXPECT_EQ(all_items, bank_lines);
    {
      Table banks = Table::Open(dir, f.BNKFILE);
      for (banks.GoTop(); !banks.Eof(); banks.Skip()) {
        const int id = static_cast<int>(banks.Int("BNKID"));
        EXPECT_EQ(banks.Cents("BNKUNPCHK") + banks.Cents("BNKUNPDEP"), unpresented[id]) << id;
      }
    }
    Table system = Table::Open(dir, f.SYSFILE);
    ASSERT_TRUE(LocateSystemRecord(system, books_.PROJID));
    const SystemRecord sys = SystemRecord::Read(system);
    EXPECT_EQ(sys.SYSUNPOST, static_cast<int>(unposted.size()));
    const int closed_periods =
        sys.SYSUPDATE < books_.cal.FIRSTDATE ? 0 : WHATPER(books_.cal, sys.SYSUPDATE);
    std::map<int, std::map<std::string, Money>> rows;
    {
      Table balances = Table::Open(dir, f.ABLFILE, {f.ABLFILE});
      for (balances.GoTop(); !balances.Eof(); balances.Skip()) {
        rows[static_cast<int>(balances.Int("ABLPER"))][balances.Str("ABLACC")] =
            balances.Cents("ABLV");
      }
    }
    EXPECT_EQ(sys.SYSLPDATE, PEREND(books_.cal, closed_periods + 1));
    for (const auto& [period, of_period] : rows) {
      EXPECT_LE(period, closed_periods) << "rows of an open period";
    }
    if (closed_periods >= 1) {
      // The period just closed: nothing was posted since.
      const auto& of_period = rows[closed_periods];
      size_t non_zero = 0;
      for (const auto& [code, balance] : chart) {
        if (balance.IsZero()) continue;
        ++non_zero;
        EXPECT_EQ(of_period.count(code) ? of_period.at(code) : Money(), balance) << code;
      }
      EXPECT_EQ(of_period.size(), non_zero + 1);
      EXPECT_TRUE(of_period.count(std::string(kProfitAndLossCode)));
    }
    // The change and its record in the audit trail are one: the chain is
    // whole and every posted batch, and only those, is sealed as it is.
    Books books(dir.root());
    const TrailVerdict trail = VerifyTrail(books);
    EXPECT_TRUE(trail.whole()) << ::testing::PrintToString(VerdictLines(trail));
    EXPECT_EQ(trail.sealed_batches, static_cast<int>(posted.size()));
  }

  // Prints how many states of `change` were tried, as the run goes.
  void Report(const char* change, size_t tried, size_t states) const {
    std::printf("%s: power-cut states tried: %zu of %zu\n", change, tried_ - tried,
                states_ - states);
  }

  size_t tried_ = 0, states_ = 0;

 private:
  Books& books_;
};

}  // namespace kav
