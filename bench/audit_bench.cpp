// The audit trail on a ledger with 1,000,000 lines of history in 1,000
// posted batches (the posting benchmark's ledger). Targets (Release):
// posting a 1,000-line batch no more than 10% slower than without the trail,
// that is the trail's record of it (its seal of 1,000 lines) under a tenth of
// posting without it; the check of the chain and of every posted batch's
// seal, all 1,000,000 lines, under 2 s.
//
//   build/bench/audit_bench
#include <benchmark/benchmark.h>

#include <unistd.h>
#include "bench_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ledger/audit_trail.h"
#include "ledger/audit_verify.h"
#include "ledger/delivered.h"
#include "ledger/ledger_tables.h"
#include "ledger/periods.h"
#include "ledger/posting.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/transaction.h"
#include "platform/terminal/headless_console.h"
#include "platform/values/clock.h"
#include "shell/session.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

constexpr int kHistoryLines = 1'000'000;
constexpr int kBatchLines = 1'000;
// Batches 1 to 1000 are posted history; the next ones wait to be posted.
constexpr int kPostedBatches = kHistoryLines / kBatchLines;
constexpr int kWaitingBatches = 12;

// Account n of the 4,500: heading 10 + n / 90, sub-heading 01 to 09, account
// 01 to 10.
std::string AccountCode(int n) {
  char code[9];
  std::snprintf(code, sizeof code, "%04d%02d%02d", 1000 + n / 90, 1 + (n / 10) % 9, 1 + n % 10);
  return code;
}

const fs::path& Dir() {
  static const fs::path dir = bench::ScratchDir() / "ledger";
  return dir;
}

std::unique_ptr<Session> NewSession() {
  auto s = std::make_unique<Session>(
      Dir(), std::make_unique<HeadlessConsole>(true),
      std::make_unique<FixedClock>(Date::FromYmd(2026, 1, 15), "10:30:00"));
  s->cal = Calendar{Date::FromYmd(2026, 1, 1), 0, "M", 12};
  s->TASKDATE = "15/01/26";
  s->ACCESS = std::string(34, 'W');
  s->ACTION = "W";
  return s;
}

// Line `line` of a batch: even lines are bank lines of a fresh amount, odd
// ones take it off an account, so that every reference adds up to zero.
void AppendLine(Table& history, int batch, int line, uint32_t& x, int64_t& amount) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  const bool bank_line = line % 2 == 0;
  history.AppendBlank();
  history.SetStr("TRNLEDGER", "GL");
  history.SetInt("TRNBATCHID", batch);
  history.SetStr("TRNTYPE", "D");
  history.SetDate("TRNDATE", Date::FromYmd(2026, 1, 1 + line % 28));
  history.SetStr("TRNREF", std::to_string(100000 + line / 2));
  history.SetInt("TRNBANK", bank_line ? 1 : 0);
  history.SetStr("TRNNARR1", "Takings of the day");
  history.SetStr("TRNNARR2", "Box office");
  if (bank_line) amount = static_cast<int64_t>(x % 100000) + 1;
  history.SetStr("TRNACC", bank_line ? "10000101" : AccountCode(static_cast<int>(x % 4500)));
  history.SetMoney("TRNAMT", Money::FromCents(bank_line ? amount : -amount));
}

// The ledger, made once: chart, banks, batches and history.
void MakeLedger() {
  static bool made = false;
  if (made) return;
  made = true;
  if (!LayDownDataDirectory(Dir()).ok) std::abort();
  auto s = NewSession();
  CreateLedgerTables(s->dir, s->files, s->COUNTRY);
  {
    Table system = Table::Open(s->dir, s->files.SYSFILE);
    SystemRecord rec;
    rec.SYSID = s->PROJID;
    rec.SYSTITLE = "Bench Productions";
    rec.SYSMAXPER = 12;
    rec.SYSFIRSTPD = s->cal.FIRSTDATE;
    rec.SYSPERSIZE = 0;
    rec.SYSPERTYPE = "M";
    rec.SYSUPDATE = PERBEGIN(s->cal, 1) - 1;
    rec.SYSLPDATE = PEREND(s->cal, 1);
    rec.SYSUNPOST = kWaitingBatches;
    system.AppendBlank();
    rec.WriteTo(system);
  }
  {
    Table chart = Table::Open(s->dir, s->files.ACCFILE, {s->files.ACCFILE});
    auto add = [&chart](const std::string& code, const char* type) {
      chart.AppendBlank();
      chart.SetStr("ACCNUMBER", code);
      chart.SetStr("ACCDESCRIP", "Account " + code);
      chart.SetStr("ACCTYPE", type);
    };
    for (int h = 0; h < 50; ++h) {
      const std::string heading = std::to_string(1000 + h);
      add(heading + "00  ", "E");
      for (int sub = 1; sub <= 9; ++sub) add(heading + "0" + std::to_string(sub) + "  ", "E");
    }
    for (int n = 0; n < 4500; ++n) add(AccountCode(n), n % 3 == 0 ? "R" : "E");
  }
  {
    Table banks = Table::Open(s->dir, s->files.BNKFILE);
    banks.AppendBlank();
    banks.SetInt("BNKID", 1);
    banks.SetStr("BNKDESCRIP", "Main account");
    banks.SetStr("BNKACCINT", "10000101");
  }
  {
    Table batches = Table::Open(s->dir, s->files.BATFILE, {s->files.BATFILE});
    for (int b = 1; b <= kPostedBatches + kWaitingBatches; ++b) {
      batches.AppendBlank();
      batches.SetInt("BATID", b);
      batches.SetStr("BATTYPE", "D");
      batches.SetDate("BATDATE", Date::FromYmd(2026, 1, 10));
      batches.SetBool("BATCLOSED", true);
      batches.SetBool("BATPOST", b <= kPostedBatches);
    }
  }
  {
    // The waiting batches lie among the posted history, as they would after
    // a month of work, so finding one takes the whole pass.
    Table history = Table::Open(s->dir, s->files.TRNFILE);
    uint32_t x = 2463534242u;
    int64_t amount = 0;
    int waiting = 0;
    for (int b = 1; b <= kPostedBatches; ++b) {
      for (int i = 0; i < kBatchLines; ++i) AppendLine(history, b, i, x, amount);
      if (b % (kPostedBatches / kWaitingBatches) == 0 && waiting < kWaitingBatches) {
        ++waiting;
        for (int i = 0; i < kBatchLines; ++i)
          AppendLine(history, kPostedBatches + waiting, i, x, amount);
      }
    }
  }
}

int next_batch = kPostedBatches + 1;

// The trail begun on the ledger as it was made, outside every timing: it
// seals the 1,000 batches posted before it (1,000,000 lines) once.
void BeginTrail(Session& s) {
  static bool begun = false;
  if (begun) return;
  begun = true;
  if (RecordChange(s, Did("benchmark begun"))) std::abort();
}

void PostOneBatch(benchmark::State& state) {
  MakeLedger();
  auto s = NewSession();
  BeginTrail(*s);
  for (auto _ : state) {
    PostingTables t = PostingTables::Open(*s);
    const PostOutcome posted = PostBatch(*s, t, next_batch++, Date::FromYmd(2026, 1, 15));
    if (posted.lines.size() != kBatchLines) state.SkipWithError("wrong number of lines");
  }
}

// The trail's part of a posting: its record, the seal of 1,000 lines and
// their digests, committed as posting commits it.
void TrailOfOnePosting(benchmark::State& state) {
  MakeLedger();
  auto s = NewSession();
  BeginTrail(*s);
  std::vector<TransactionLine> lines;
  {
    Table history = Table::Open(s->dir, s->files.TRNFILE);
    for (history.GoTop(); !history.Eof() && lines.size() < kBatchLines; history.Skip()) {
      lines.push_back(TransactionLine::Read(history));
    }
  }
  for (auto _ : state) {
    Transaction change(s->dir);
    AuditChange posted = Did("posted batch 1");
    posted.batch = 1;
    posted.lines_given = true;
    for (const TransactionLine& l : lines) posted.lines.push_back(SealedFieldsOf(l));
    if (RecordChange(*s, posted)) state.SkipWithError("refused");
    change.Commit();
  }
}

void VerifyTheTrail(benchmark::State& state) {
  MakeLedger();
  auto s = NewSession();
  BeginTrail(*s);
  FlushAllTables();
  for (auto _ : state) {
    const TrailVerdict v = VerifyTrail(*s);
    if (v.sealed_batches < kPostedBatches) state.SkipWithError("batches not sealed");
  }
}

BENCHMARK(PostOneBatch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TrailOfOnePosting)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(VerifyTheTrail)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) { return kav::bench::RunAndCleanUp(argc, argv); }
