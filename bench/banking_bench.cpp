// Reconciliation and the banking reports on the ledger of
// kav-setup --demo --lines 1000000, whose bank 1 is made up to 100,000
// cheque items, all presented but the last, so that every Next goes round
// the whole bank. Targets (Release): choosing a bank, Next, a search by
// number and a toggle < 20 ms each; each register and each statement < 1 s.
//
//   build/bench/banking_bench
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "ledger_session.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "banking/reconciliation_screen.h"
#include "banking/reconciliation_statements.h"
#include "banking/registers.h"
#include "ledger/reconciliation.h"
#include "ledger/system_record.h"
#include "platform/values/clock.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/headless_console.h"
#include "platform/values/strval.h"
#include "platform/storage/transaction.h"
#include "shell/session.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

constexpr int kBankItems = 100'000;
constexpr int kLastCheque = 900'000;  // the one cheque of bank 1 not yet presented

const fs::path& Dir() {
  static const fs::path dir = bench::ScratchDir() / "ledger";
  return dir;
}

std::unique_ptr<Session> NewSession() { return bench::SessionOn(Dir(), Date::FromYmd(2026, 12, 24)); }

HeadlessConsole& Keys(Session& s, std::string_view keys) {
  auto& console = static_cast<HeadlessConsole&>(*s.console);
  console.Type(keys);
  return console;
}

// The demo ledger, made once by kav-setup itself (it sits beside this
// program's folder), then bank 1 made up to kBankItems cheque items, every
// one presented but the last, with the bank's total following.
void MakeLedger() {
  static bool made = false;
  if (made) return;
  made = true;
  const fs::path setup =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "kav-setup";
  const std::string command =
      setup.string() + " " + Dir().string() + " --demo --lines 1000000 > /dev/null";
  if (std::system(command.c_str()) != 0) std::abort();
  auto s = NewSession();
  Table banks = Table::Open(s->dir, s->files.BNKFILE);
  Table cheques = Table::Open(s->dir, s->files.BRCFILE, {s->files.BRCFILE});
  int held = 0;
  for (cheques.GoTop(); !cheques.Eof(); cheques.Skip()) held += cheques.Int("BRFBANK") == 1;
  Transaction change(s->dir);
  for (int n = held; n < kBankItems - 1; ++n) {
    cheques.AppendBlank();
    cheques.SetInt("BRFBANK", 1);
    cheques.SetStr("BRFREF", STR(200'000 + n, 6));
    cheques.SetStr("BRFNARR", "Made-up cheque");
    cheques.SetDate("BRFDATE", Date::FromYmd(2026, 6, 30));
    cheques.SetMoney("BRFAMT", Money::FromCents(-100));
    cheques.SetBool("BRFPRESENT", true);
  }
  cheques.ReplaceFor([](const Table& t) { return t.Int("BRFBANK") == 1 && !t.Bool("BRFPRESENT"); },
                     [&banks](Table& t) { MarkPresented(t, ItemTable::kCheques, banks, true); });
  cheques.AppendBlank();
  cheques.SetInt("BRFBANK", 1);
  cheques.SetStr("BRFREF", STR(kLastCheque, 6));
  cheques.SetStr("BRFNARR", "The cheque still out");
  cheques.SetDate("BRFDATE", Date::FromYmd(2026, 12, 20));
  cheques.SetMoney("BRFAMT", Money::FromCents(-12345));
  cheques.SetBool("BRFPRESENT", false);
  banks.Locate([](const Table& b) { return b.Int("BNKID") == 1; });
  banks.SetMoney("BNKUNPCHK", banks.Cents("BNKUNPCHK") + Money::FromCents(-12345));
  change.Commit();
}

// A reconciliation screen on bank 1, its view set up.
struct OnBankOne {
  OnBankOne() : s(NewSession()), screen(*s) {
    Keys(*s, "1{Enter}{Enter}");
    screen.ChooseBank();
  }
  std::unique_ptr<Session> s;
  BankReconciliation screen;
};

void ChooseBank(benchmark::State& state) {
  MakeLedger();
  OnBankOne on;
  for (auto _ : state) {
    Keys(*on.s, "1{Enter}{Enter}");
    if (!on.screen.ChooseBank()) state.SkipWithError("no bank");
  }
}

// The bank's one unpresented cheque is its last item: each Next goes past it
// and round over the 99,999 presented ones to the first of the view.
void NextRoundTheBank(benchmark::State& state) {
  MakeLedger();
  OnBankOne on;
  for (auto _ : state) on.screen.Next();
}

void SearchByNumber(benchmark::State& state) {
  MakeLedger();
  OnBankOne on;
  for (auto _ : state) {
    Keys(*on.s, std::to_string(kLastCheque) + "{Enter}");
    on.screen.CHKSEL();
  }
}

// Marked presented and back, each a transaction over the item and the bank.
void Toggle(benchmark::State& state) {
  MakeLedger();
  OnBankOne on;
  on.screen.Next();  // the cheque still out
  for (auto _ : state) on.screen.Status();
}

// A report run on keys, its printout removed between runs.
void Report(benchmark::State& state, void (*report)(Session&), const std::string& keys) {
  MakeLedger();
  auto s = NewSession();
  for (auto _ : state) {
    Keys(*s, keys);
    report(*s);
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(Dir() / "PRINTOUT", ec);
    state.ResumeTiming();
  }
}

const std::string kWholeRegister = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";

void ChequeRegister(benchmark::State& state) {
  Report(state, CHKUSREP, "G{Enter}" + kWholeRegister + "C{Enter}");
}

void DepositRegister(benchmark::State& state) {
  Report(state, DEPUSREP, kWholeRegister + "P{Enter}");
}

void SummaryStatement(benchmark::State& state) {
  Report(state, CHKRCSUM, "{Enter}{Enter}Y{Enter}Y{Enter}{Enter}Y{Enter}{Enter}");
}

void DetailStatement(benchmark::State& state) {
  Report(state, CHKRCDET, "{Enter}{Enter}Y{Enter}Y{Enter}{Enter}Y{Enter}{Enter}");
}

BENCHMARK(ChooseBank)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(NextRoundTheBank)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(SearchByNumber)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Toggle)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(ChequeRegister)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DepositRegister)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SummaryStatement)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DetailStatement)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) { return kav::bench::RunAndCleanUp(argc, argv); }
