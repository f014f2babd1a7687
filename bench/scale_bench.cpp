// Every operation whose cost grows with the ledger, but the printed reports
// (bench/scale_table.sh runs those through kav-report), run once on a ledger
// made elsewhere by kav-setup DIR --demo --lines N, so that one program measures
// the same operations on ledgers of any size. Each benchmark prepares what it
// needs first (a waiting batch of 1,000 lines, a period ready to close), then
// reports its time and, as peak_MiB, the most memory the process held while
// the operation ran. Run one benchmark per process on a fresh copy of the
// ledger: bench/scale_table.sh does so and prints the table of bench/README.md.
//
//   KAV_SCALE_LEDGER=DIR KAV_SCALE_PASSWORD=PW build/bench/scale_bench
//       --benchmark_filter='^PostBatchOf1000Lines/'
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/startup.h"
#include "banking/reconciliation_screen.h"
#include "bench_support.h"
#include "entry/end_of_period.h"
#include "entry/posting.h"
#include "ledger/balance_rebuild.h"
#include "ledger/system_record.h"
#include "ledger_session.h"
#include "peak_memory.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/headless_console.h"
#include "platform/values/clock.h"
#include "repair/repair_check.h"
#include "repair/repair_menu.h"
#include "shell/terminate.h"
#include "waiting_batch.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

constexpr int kBatchLines = 1'000;

const fs::path& Ledger() {
  static const fs::path dir = [] {
    const char* given = std::getenv("KAV_SCALE_LEDGER");
    if (given == nullptr) {
      std::fputs("KAV_SCALE_LEDGER must name a ledger made by kav-setup --demo\n", stderr);
      std::exit(2);
    }
    return fs::absolute(given);
  }();
  return dir;
}

// A session on the ledger as start-up leaves it on today's date, which lies
// in the open period of a demo ledger made today.
std::unique_ptr<Session> NewSession() { return bench::SessionOn(Ledger(), SystemClock().Today()); }

HeadlessConsole& Keys(Session& s, std::string_view keys) {
  auto& console = static_cast<HeadlessConsole&>(*s.console);
  console.Type(keys);
  return console;
}

// Runs `operation` once per iteration with the peak memory counted from the
// first run on.
template <typename F>
void Measure(benchmark::State& state, F operation) {
  bench::ResetPeakMemory();
  for (auto _ : state) operation();
  state.counters["peak_MiB"] = bench::PeakMemoryMiB();
}

void StartUpToTheMainMenu(benchmark::State& state) {
  const char* password = std::getenv("KAV_SCALE_PASSWORD");
  if (password == nullptr) return state.SkipWithError("KAV_SCALE_PASSWORD not set");
  Measure(state, [&] {
    auto s = std::make_unique<Session>(Ledger(), std::make_unique<HeadlessConsole>(true),
                                       std::make_unique<SystemClock>());
    // The introduction, the date screen and the log-in; the keys run out
    // at the main menu's prompt.
    Keys(*s, std::string(" {Enter}") + password + "{Enter}");
    try {
      KAV(*s, Ledger().string());
    } catch (const ScriptExhausted& at_the_menu) {
      if (std::string(at_the_menu.what()).find("SYSTEM MAIN MENU") == std::string::npos) {
        state.SkipWithError("never reached the main menu");
      }
    } catch (const EndOfProgram&) {
      state.SkipWithError("the program ended");
    }
  });
}

void OpenThePostingScreen(benchmark::State& state) {
  auto s = NewSession();
  Measure(state, [&] {
    Keys(*s, "{Esc}");
    POSTTRN(*s);
  });
}

void PostBatchOf1000Lines(benchmark::State& state) {
  auto s = NewSession();
  const int batch = bench::AddWaitingBatch(*s, kBatchLines);
  Measure(state, [&] {
    PostingTables t = PostingTables::Open(*s);
    const PostOutcome posted = PostBatch(*s, t, batch, s->clock->Today());
    if (posted.lines.size() != kBatchLines) state.SkipWithError("wrong number of lines");
  });
}

// Every batch marked posted and the session dated at the end of the
// calendar, so that the open period has ended and nothing holds it open.
void EndOfPeriod(benchmark::State& state) {
  auto s = NewSession();
  {
    Table batches = Table::Open(s->dir, s->files.BATFILE);
    batches.ReplaceFor(nullptr, [](Table& b) {
      b.SetBool("BATCLOSED", true);
      b.SetBool("BATPOST", true);
    });
  }
  s->CURPERIOD = s->cal.MAXPERIODS;
  s->TASKDATE = DTOC(PEREND(s->cal, s->CURPERIOD), s->date_style);
  Measure(state, [&] {
    if (ClosePeriod(*s, s->CURPERIOD).refusal) state.SkipWithError("period not closed");
  });
}

void ReconciliationChooseBank(benchmark::State& state) {
  auto s = NewSession();
  Measure(state, [&] {
    BankReconciliation screen(*s);
    Keys(*s, "1{Enter}{Enter}");
    if (!screen.ChooseBank()) state.SkipWithError("no bank");
  });
}

// The first cheque of bank 1 marked presented or back, with the screen open
// on all its cheques.
void ReconciliationToggle(benchmark::State& state) {
  auto s = NewSession();
  BankReconciliation screen(*s);
  Keys(*s, "1{Enter}{Enter}");
  if (!screen.ChooseBank()) return state.SkipWithError("no bank");
  Keys(*s, "21");
  screen.GETMODE();
  screen.Next();
  Measure(state, [&] { screen.Status(); });
  const Screen& shown = static_cast<HeadlessConsole&>(*s->console).presented();
  if (shown.RowText(23).find("selected") != std::string::npos) state.SkipWithError("no cheque");
}

void RebuildBalances(benchmark::State& state) {
  auto s = NewSession();
  Measure(state, [&] { RebuildBalances(s->dir, s->files, s->cal, s->PROJID, s->date_style); });
}

void ReindexAllTables(benchmark::State& state) {
  auto s = NewSession();
  Measure(state, [&] { DOCIDX(*s, "REPAIR"); });
}

void TransactionCheckReport(benchmark::State& state) {
  auto s = NewSession();
  Measure(state, [&] {
    Keys(*s, "Y{Enter}");
    DOCTRNCK(*s, "REPAIR");
  });
}

#define KAV_SCALE(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(1)
KAV_SCALE(StartUpToTheMainMenu);
KAV_SCALE(OpenThePostingScreen);
KAV_SCALE(PostBatchOf1000Lines);
KAV_SCALE(TransactionCheckReport);
KAV_SCALE(EndOfPeriod);
KAV_SCALE(ReconciliationChooseBank);
KAV_SCALE(ReconciliationToggle);
KAV_SCALE(RebuildBalances);
KAV_SCALE(ReindexAllTables);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) { return kav::bench::RunAndCleanUp(argc, argv); }
