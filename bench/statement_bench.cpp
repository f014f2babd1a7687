// Reading bank statements, matching them and applying them. Targets
// (Release): a 10,000-line statement of each kind read < 100 ms; its lines
// matched with a bank of 100,000 unpresented items < 0.5 s; 5,000 confirmed
// matches applied in one change < 1 s on the ledger of
// kav-setup --demo --lines 1000000.
//
//   build/bench/statement_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "banking/statement_file.h"
#include "banking/statement_import.h"
#include "banking/statement_matching.h"
#include "banking/statement_memory.h"
#include "bench_support.h"
#include "ledger/reconciliation.h"
#include "ledger_session.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/transaction.h"
#include "platform/values/strval.h"

namespace kav {
namespace {

// Times three stages of bank statement work: parsing bytes, matching lines with open items, and
// applying confirmed matches to a ledger. The parsing runs share one loop, fed by four generators
// that each build their text once per process and derive line i from i alone, so every run sees
// the same input. Matching works on vectors in memory and needs no ledger. Applying needs a real
// one: it is made on first use, then put back to the same state before each timed pass, because a
// pass changes what the next would find.
constexpr int kLines = 10'000;
constexpr int kItems = 100'000;

std::string Amount(int i, char decimal) {
  std::string a = std::to_string(1 + i % 9000) + "." + std::to_string(10 + i % 90);
  if (decimal == ',') a[a.find('.')] = ',';
  return a;
}

// The remainder keeps the days between 1 January and 25 December 2024, so no line falls into
// another year.
std::string Day(int i) {  // days of 2024, YYYYMMDD
  const Date d = Date::FromYmd(2024, 1, 1) + i % 360;
  return d.Dtos();
}

// Every line is a cheque paid out, hence the fixed minus sign before the amount. The fields inside
// a transaction have no closing tags, as the SGML form of OFX allows, so a value ends where its
// line ends.
const std::string& Ofx() {
  static const std::string text = [] {
    std::string t =
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nCHARSET:1252\r\n\r\n<OFX><BANKMSGSRSV1>"
        "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>1234567<ACCTTYPE>CHECKING"
        "</BANKACCTFROM><BANKTRANLIST>\r\n";
    for (int i = 0; i < kLines; ++i) {
      t += "<STMTTRN>\r\n<TRNTYPE>CHECK\r\n<DTPOSTED>" + Day(i) + "120000\r\n<TRNAMT>-" +
           Amount(i, '.') + "\r\n<FITID>F" + std::to_string(i) + "\r\n<CHECKNUM>" +
           std::to_string(100000 + i) + "\r\n<NAME>Payee number " + std::to_string(i) +
           "\r\n<MEMO>Monthly invoice\r\n</STMTTRN>\r\n";
    }
    return t +
           "</BANKTRANLIST><LEDGERBAL><BALAMT>1.00<DTASOF>20241231</LEDGERBAL>"
           "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
  }();
  return text;
}

const std::string& Camt() {
  static const std::string text = [] {
    std::string t =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\""
        "urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\"><BkToCstmrStmt><Stmt>"
        "<Acct><Id><IBAN>GB29NWBK60161331926819</IBAN></Id></Acct>\n";
    for (int i = 0; i < kLines; ++i) {
      const std::string day = Day(i);
      // The amount carries no sign here; the indicator after it gives the direction, credit for
      // odd lines and debit for even ones.
      t += "<Ntry><Amt Ccy=\"GBP\">" + Amount(i, '.') + "</Amt><CdtDbtInd>" +
           (i % 2 ? "CRDT" : "DBIT") + "</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts><BookgDt><Dt>" +
           day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2) +
           "</Dt></BookgDt><AcctSvcrRef>R" + std::to_string(i) +
           "</AcctSvcrRef><NtryDtls><TxDtls><Refs><EndToEndId>E2E" + std::to_string(i) +
           "</EndToEndId></Refs><RmtInf><Ustrd>Invoice " + std::to_string(i) +
           "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
    }
    return t + "</Stmt></BkToCstmrStmt></Document>\n";
  }();
  return text;
}

const std::string& Mt940() {
  static const std::string text = [] {
    std::string t = ":20:BENCH\r\n:25:200415/1234567\r\n:28C:1/1\r\n:60F:C231231GBP0,00\r\n";
    for (int i = 0; i < kLines; ++i) {
      t += ":61:" + Day(i).substr(2) + (i % 2 ? "C" : "D") + Amount(i, ',') + "NTRF" + "REF" +
           std::to_string(i) + "//B" + std::to_string(i) + "\r\n:86:Payment " + std::to_string(i) +
           "\r\nsecond line of text\r\n";
    }
    return t + ":62F:C241231GBP1,00\r\n-\r\n";
  }();
  return text;
}

const std::string& Csv() {
  static const std::string text = [] {
    std::string t = "Date;Reference;Cheque;Text;Debit;Credit\r\n";
    for (int i = 0; i < kLines; ++i) {
      const std::string day = Day(i);
      t += day.substr(6, 2) + "." + day.substr(4, 2) + "." + day.substr(0, 4) + ";R" +
           std::to_string(i) + ";;\"Text; " + std::to_string(i) + "\";" +
           (i % 2 ? "" : Amount(i, ',')) + ";" + (i % 2 ? Amount(i, ',') : "") + "\r\n";
    }
    return t;
  }();
  return text;
}

// Column numbers count from 1 and must follow the heading row built in Csv(). The date column is
// left at the mapping's default.
CsvMapping Layout() {
  CsvMapping m;
  m.reference_column = 2;
  m.cheque_column = 3;
  m.text_column = 4;
  m.debit_column = 5;
  m.credit_column = 6;
  return m;
}

void Read(benchmark::State& state, const std::string& bytes) {
  const CsvMapping m = Layout();
  for (auto _ : state) {
    const StatementRead read = ReadStatementBytes(bytes, "bench", &m);
    // The check on ok() comes first because the file may only be looked into after a successful
    // read. The line count then makes sure that a reader which stops early is not timed as a fast
    // one.
    if (!read.ok() || read.file->statements[0].lines.size() != static_cast<size_t>(kLines)) {
      state.SkipWithError(read.error.c_str());
      break;
    }
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The text is built while the argument is evaluated, before the timed loop in Read starts.
void BM_ReadOfx10000Lines(benchmark::State& state) { Read(state, Ofx()); }
void BM_ReadCamt05310000Lines(benchmark::State& state) { Read(state, Camt()); }
void BM_ReadMt94010000Lines(benchmark::State& state) { Read(state, Mt940()); }
void BM_ReadCsv10000Lines(benchmark::State& state) { Read(state, Csv()); }

BENCHMARK(BM_ReadOfx10000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCamt05310000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMt94010000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCsv10000Lines)->Unit(benchmark::kMillisecond);

// 100,000 items of one bank: cheques, deposits and direct debits in turn,
// many of one amount; the statement's lines hit a tenth of them and miss
// the rest, so that every rule is tried.
void BM_Match10000LinesWith100000Items(benchmark::State& state) {
  std::vector<UnpresentedItem> items;
  items.reserve(kItems);
  const Date first = Date::FromYmd(2024, 1, 1);
  for (int i = 0; i < kItems; ++i) {
    // Amounts run from 1.00 to 350.93 in 5,000 steps, so each size is shared by 20 items and the
    // amount alone does not single one out.
    const int64_t cents = 100 + (i % 5000) * 7;
    switch (i % 3) {
      case 0:
        items.push_back({ItemTable::kCheques, static_cast<uint32_t>(i), std::to_string(100000 + i),
                         "Supplier", first + i % 360, Money::FromCents(-cents)});
        break;
      case 1:
        items.push_back({ItemTable::kDeposits, static_cast<uint32_t>(i), "D" + std::to_string(i),
                         "Takings", first + i % 360, Money::FromCents(cents)});
        break;
      default:
        items.push_back({ItemTable::kDirectDebits, static_cast<uint32_t>(i), "",
                         "CITY POWER " + std::to_string(i % 50), first + i % 360,
                         Money::FromCents(-cents)});
    }
  }
  std::vector<StatementLine> lines(kLines);
  for (int i = 0; i < kLines; ++i) {
    const UnpresentedItem& it = items[static_cast<size_t>(i) * 10 % kItems];
    StatementLine& l = lines[static_cast<size_t>(i)];
    l.date = it.date + 2;
    // Every fourth line gets 9999.99, which is above any item's amount, while it keeps the item's
    // date and cheque number or text.
    l.amount = i % 4 ? it.amount : Money::FromCents(999999);
    if (it.table == ItemTable::kCheques) l.cheque = it.ref;
    if (it.table == ItemTable::kDirectDebits) l.text = "City Power monthly";
  }
  for (auto _ : state) {
    const std::vector<LineMatch> m = MatchStatement(lines, items);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_Match10000LinesWith100000Items)->Unit(benchmark::kMillisecond);

namespace fs = std::filesystem;

constexpr int kApplied = 5'000;

const fs::path& LedgerDir() {
  static const fs::path dir = bench::ScratchDir() / "ledger";
  return dir;
}

// The date lies after both the added cheques (20 December) and the statement's lines (22
// December).
std::unique_ptr<Session> NewSession() {
  return bench::SessionOn(LedgerDir(), Date::FromYmd(2026, 12, 24));
}

// The demo ledger of a million lines, made once by kav-setup, with kApplied
// more unpresented cheques of bank 1 (numbers 700000 on, 1.00 each, the
// bank's total following).
void MakeLedger() {
  // The library may call a benchmark function more than once, and the costly ledger must be made
  // only the first time.
  static bool made = false;
  if (made) return;
  made = true;
  // Steps up from the folder of this program to the build folder above it, so
  // build/bench/statement_bench finds build/kav-setup whatever the current directory is.
  const fs::path setup =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "kav-setup";
  const std::string command =
      setup.string() + " " + LedgerDir().string() + " --demo --lines 1000000 > /dev/null";
  if (std::system(command.c_str()) != 0) std::abort();
  auto s = NewSession();
  Table banks = Table::Open(s->dir, s->files.BNKFILE);
  Table cheques = Table::Open(s->dir, s->files.BRCFILE, {s->files.BRCFILE});
  Transaction change(s->dir);
  for (int n = 0; n < kApplied; ++n) {
    cheques.AppendBlank();
    cheques.SetInt("BRFBANK", 1);
    cheques.SetStr("BRFREF", STR(700'000 + n, 6));
    cheques.SetStr("BRFNARR", "Bench cheque");
    cheques.SetDate("BRFDATE", Date::FromYmd(2026, 12, 20));
    cheques.SetMoney("BRFAMT", Money::FromCents(-100));
    cheques.SetBool("BRFPRESENT", false);
  }
  (void)banks.Locate([](const Table& b) { return b.Int("BNKID") == 1; });
  // Writes to the record that Locate just moved to. Payments count as negative, so 5,000 cheques
  // of 1.00 lower the total by 5,000.00.
  banks.SetMoney("BNKUNPCHK", banks.Cents("BNKUNPCHK") - Money::FromCents(100 * kApplied));
  change.Commit();
}

// A statement clearing the kApplied cheques, each a sure match.
StatementFile BenchStatement() {
  StatementFile file;
  file.format = StatementFormat::kMt940;
  Statement& st = file.statements.emplace_back();
  st.account = "4471203";
  st.bank_code = "0320150";
  for (int n = 0; n < kApplied; ++n) {
    StatementLine l;
    l.date = Date::FromYmd(2026, 12, 22);
    l.amount = Money::FromCents(-100);
    l.cheque = std::to_string(700'000 + n);
    l.bank_id = "B" + std::to_string(n);
    st.lines.push_back(l);
  }
  return file;
}

// Puts the cheques back unpresented and forgets the applied lines, outside
// the time measured.
void Undo(Session& s) {
  Table banks = Table::Open(s.dir, s.files.BNKFILE);
  Table cheques = Table::Open(s.dir, s.files.BRCFILE, {s.files.BRCFILE});
  Table applied = OpenAppliedLines(s.dir, AppliedLinesTableName(s.PROJID));
  Transaction change(s.dir);
  // Picks only added cheques that are now presented, so the demo's own cheques stay as they are
  // and the first pass, with nothing applied yet, changes none.
  cheques.ReplaceFor(
      [](const Table& t) {
        return t.Int("BRFBANK") == 1 && t.Str("BRFNARR").rfind("Bench cheque", 0) == 0 &&
               t.Bool("BRFPRESENT");
      },
      [&banks](Table& t) { MarkPresented(t, ItemTable::kCheques, banks, false); });
  applied.Zap();
  change.Commit();
}

void BM_Apply5000SureMatches(benchmark::State& state) {
  MakeLedger();
  auto s = NewSession();
  const StatementFile file = BenchStatement();
  for (auto _ : state) {
    state.PauseTiming();
    // Undoing at the start rather than the end of a pass also covers a ledger left applied by an
    // earlier run of this function.
    Undo(*s);
    ReviewRead read = ReviewStatement(*s, 1, "bench.sta", file);
    const std::vector<Confirmation> sure = SureConfirmations(*read.review);
    // Fewer confirmations would mean less work in the timed part, and a time that can't be
    // compared with the target.
    if (sure.size() != static_cast<size_t>(kApplied)) {
      state.SkipWithError("the cheques are not all sure");
      break;
    }
    state.ResumeTiming();
    const ApplyOutcome done = ApplyConfirmations(*s, *read.review, sure);
    if (!done.ok()) {
      state.SkipWithError(done.error.c_str());
      break;
    }
  }
}
// The count is fixed because the library would otherwise choose it from the measured time alone,
// and repeat the long untimed preparation as often.
BENCHMARK(BM_Apply5000SureMatches)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kav
int main(int argc, char** argv) { return kav::bench::RunAndCleanUp(argc, argv); }
