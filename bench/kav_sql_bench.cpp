// kav-sql on the demo ledger grown for benchmarks (1,000,000 lines of
// history, 5,000 chart records: kav-setup --lines 1000000 --accounts 5000),
// into SQLite and into a PostgreSQL server this program starts in its scratch
// folder (tests/support/postgres_server.h).
// Targets (Release): the first copy < 10 s into SQLite and < 30 s into
// PostgreSQL; a run after posting one batch of 1,000 lines < 1 s into
// either; the trial_balance view read whole < 100 ms in SQLite. Each run
// also checks that the view's totals are the trial balance's of kav-report.
//
//   build/bench/kav_sql_bench
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/kav_report.h"
#include "app/kav_sql.h"
#include "app/sqlite_connection.h"
#include "ledger/posting.h"
#include "report_ledger.h"
#include "support/postgres_server.h"
#include "waiting_batch.h"

namespace kav {

std::unique_ptr<test::PostgresServer> g_server;

namespace {

namespace fs = std::filesystem;

constexpr int kBatchLines = 1'000;
constexpr const char* kPassword = "BENCH123";

// Started on first use (g_server), stopped by main() when the benchmarks
// end.
test::PostgresServer& Server() {
  if (!g_server) {
    g_server = std::make_unique<test::PostgresServer>();
    g_server->Psql("postgres", "CREATE DATABASE bench");
  }
  return *g_server;
}

const fs::path& SqliteFile() {
  static const fs::path file = bench::ScratchDir() / "mirror.db";
  return file;
}

std::vector<std::string> Target(bool postgres) {
  if (postgres) return {"--postgres", Server().Conninfo("bench")};
  return {"--sqlite", SqliteFile().string()};
}

// One run of kav-sql; false when it failed.
bool RunMirror(bool postgres, benchmark::State& state) {
  std::vector<std::string> args = {bench::Dir().string(), "--password-stdin"};
  for (const std::string& a : Target(postgres)) args.push_back(a);
  std::istringstream in(std::string(kPassword) + "\n");
  std::ostringstream out, err;
  KavSqlIo io{in, out, err, std::make_unique<SystemClock>(), {}, 0, {}};
  if (RunKavSql(args, io) == 0) return true;
  state.SkipWithError(err.str().c_str());
  return false;
}

void Empty(bool postgres) {
  if (postgres) {
    Server().Psql("bench", "DROP SCHEMA IF EXISTS kav CASCADE");
  } else {
    std::error_code ec;
    fs::remove(SqliteFile(), ec);
  }
}

// The TOTALS row of kav-report's trial balance as CSV: "debit,credit".
std::string ReportTotals() {
  std::istringstream in(std::string(kPassword) + "\n");
  std::ostringstream out, err;
  KavReportIo io{in, out, err, std::make_unique<SystemClock>(), {}, {}};
  RunKavReport({bench::Dir().string(), "trial-balance", "--password-stdin", "--format", "csv"}, io);
  const std::string csv = out.str();
  const size_t at = csv.find("totals,,TOTALS,");
  if (at == std::string::npos) return "";
  std::string totals = csv.substr(at + 15, csv.find('\n', at) - at - 15);
  if (!totals.empty() && totals.back() == '\r') totals.pop_back();
  return totals;
}

std::string Dollars(const std::string& cents) {
  const int64_t n = std::stoll(cents);
  char text[40];
  std::snprintf(text, sizeof text, "%s%lld.%02lld", n < 0 ? "-" : "",
                static_cast<long long>((n < 0 ? -n : n) / 100),
                static_cast<long long>((n < 0 ? -n : n) % 100));
  return text;
}

void FirstCopy(benchmark::State& state, bool postgres) {
  bench::MakeLedger();
  for (auto _ : state) {
    state.PauseTiming();
    Empty(postgres);
    state.ResumeTiming();
    if (!RunMirror(postgres, state)) return;
  }
}

void FirstCopyIntoSqlite(benchmark::State& state) { FirstCopy(state, false); }
void FirstCopyIntoPostgres(benchmark::State& state) { FirstCopy(state, true); }

void RunAfterPostingABatch(benchmark::State& state, bool postgres) {
  bench::MakeLedger();
  if (!RunMirror(postgres, state)) return;
  auto s = bench::NewSession();
  for (auto _ : state) {
    state.PauseTiming();
    const int batch = bench::AddWaitingBatch(*s, kBatchLines);
    {
      PostingTables t = PostingTables::Open(*s);
      if (PostBatch(*s, t, batch, s->clock->Today()).lines.size() != kBatchLines) {
        return state.SkipWithError("the batch was not posted");
      }
    }
    state.ResumeTiming();
    if (!RunMirror(postgres, state)) return;
  }
}

void RunAfterPostingABatchIntoSqlite(benchmark::State& state) {
  RunAfterPostingABatch(state, false);
}
void RunAfterPostingABatchIntoPostgres(benchmark::State& state) {
  RunAfterPostingABatch(state, true);
}

// Every row of the view, and its totals held against kav-report's.
void TrialBalanceViewInSqlite(benchmark::State& state) {
  bench::MakeLedger();
  if (!fs::exists(SqliteFile()) && !RunMirror(false, state)) return;
  if (!RunMirror(false, state)) return;
  std::unique_ptr<SqlConnection> db = OpenSqlite(SqliteFile());
  std::vector<SqlTextRow> rows;
  for (auto _ : state) {
    rows = db->Query("SELECT * FROM trial_balance");
    benchmark::DoNotOptimize(rows.data());
  }
  const SqlTextRow& totals = rows.back();
  const std::string view = Dollars(*totals[4]) + "," + Dollars(*totals[5]);
  if (view != ReportTotals()) {
    state.SkipWithError(
        ("view totals " + view + " are not the report's " + ReportTotals()).c_str());
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}

BENCHMARK(FirstCopyIntoSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FirstCopyIntoPostgres)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RunAfterPostingABatchIntoSqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RunAfterPostingABatchIntoPostgres)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TrialBalanceViewInSqlite)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) {
  const int status = kav::bench::RunAndCleanUp(argc, argv);
  kav::g_server.reset();
  return status;
}
