// kav-sql: the mirror's views give kav-report's figures to the cent, in
// SQLite and in a real PostgreSQL server started for the tests; a second run
// after each kind of change copies exactly that change; a run killed half-way
// or refused leaves the mirror as it was; a database that is not a mirror, a
// mirror of another schema version, a connection string with a password, a
// wrong password or a user without the right are each refused in one line.
#include "app/kav_sql.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/kav_report.h"
#include "app/postgres_connection.h"
#include "app/sql_mirror.h"
#include "app/sql_table_bytes.h"
#include "app/sqlite_connection.h"
#include "demo/demo_ledger.h"
#include "ledger/batches.h"
#include "ledger/books.h"
#include "ledger/delivered.h"
#include "ledger/file_set.h"
#include "ledger/period_close.h"
#include "ledger/periods.h"
#include "ledger/posting.h"
#include "ledger/reconciliation.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/reader_lock.h"
#include "platform/storage/table_image.h"
#include "platform/storage/transaction.h"
#include "platform/values/clock.h"
#include "platform/values/hash64.h"
#include "shell/password_hash.h"
#include "support/postgres_server.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

const Date kToday = Date::FromYmd(2027, 1, 3);
constexpr std::string_view kManager = "KAVSQL12";

fs::path MakeTempDir(const char* stem) {
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
  return pattern;
}

// A private folder the tables of a snapshot are copied into, removed at the
// end of its scope; declared before the snapshot, which must not outlive it.
struct CopiesFolder {
  fs::path dir = MakeTempDir("kav-sql-copies");
  ~CopiesFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = ReadBytes(e.path());
  }
  return files;
}

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

Outcome RunSql(std::vector<std::string> args, const std::string& password = std::string(kManager),
               int max_pages = 0) {
  args.push_back("--password-stdin");
  std::istringstream in(password + "\n");
  std::ostringstream out, err;
  KavSqlIo io{in,
              out,
              err,
              std::make_unique<FixedClock>(kToday, std::string("10:30:00")),
              [] { return std::optional<std::string>(); },
              max_pages,
              {}};
  Outcome o;
  o.status = RunKavSql(args, io);
  o.out = out.str();
  o.err = err.str();
  return o;
}

// A CSV file as rows of fields (RFC 4180: quotes, doubled quotes).
std::vector<std::map<std::string, std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(field);
      field.clear();
      rows.push_back(row);
      row.clear();
    } else {
      field += c;
    }
  }
  std::vector<std::map<std::string, std::string>> out;
  for (size_t r = 1; r < rows.size(); ++r) {
    std::map<std::string, std::string> m;
    for (size_t c = 0; c < rows[0].size() && c < rows[r].size(); ++c) m[rows[0][c]] = rows[r][c];
    out.push_back(m);
  }
  return out;
}

std::vector<std::map<std::string, std::string>> ReportCsv(const fs::path& dir,
                                                          const std::string& report) {
  std::istringstream in(std::string(kManager) + "\n");
  std::ostringstream out, err;
  KavReportIo io{in,
                 out,
                 err,
                 std::make_unique<FixedClock>(kToday, std::string("10:30:00")),
                 [] { return std::optional<std::string>(); },
                 {}};
  const int status =
      RunKavReport({dir.string(), report, "--password-stdin", "--format", "csv"}, io);
  if (status != 0) throw std::runtime_error(report + ": " + err.str());
  return ParseCsv(out.str());
}

// "-1234.56", "-123456" (SQLite's cents) or "" in whole cents.
int64_t Cents(const std::optional<std::string>& text, SqlDialect dialect) {
  if (!text || text->empty()) return 0;
  if (dialect == SqlDialect::kSqlite && text->find('.') == std::string::npos) {
    return std::stoll(*text);
  }
  const bool negative = (*text)[0] == '-';
  std::string digits = negative ? text->substr(1) : *text;
  const size_t dot = digits.find('.');
  std::string whole = dot == std::string::npos ? digits : digits.substr(0, dot);
  std::string frac = dot == std::string::npos ? "" : digits.substr(dot + 1);
  frac.resize(2, '0');
  const int64_t cents = std::stoll(whole.empty() ? "0" : whole) * 100 + std::stoll(frac);
  return negative ? -cents : cents;
}
int64_t Cents(const std::string& text) { return Cents(std::optional(text), SqlDialect::kPostgres); }

// Where a test's mirror lives: an SQLite file, or a database of the test's
// own PostgreSQL server.
struct Mirror {
  SqlDialect dialect = SqlDialect::kSqlite;
  std::vector<std::string> args;  // --sqlite FILE or --postgres CONNINFO
  std::string conninfo;
  fs::path file;

  std::unique_ptr<SqlConnection> Connect() const {
    if (dialect == SqlDialect::kSqlite) return OpenSqlite(file);
    std::unique_ptr<SqlConnection> db = ConnectPostgres(conninfo);
    db->Execute("SET search_path = kav");
    return db;
  }
  std::vector<SqlTextRow> Query(const std::string& sql) const { return Connect()->Query(sql); }
  int64_t Count(const std::string& table) const {
    return std::stoll(*Query("SELECT COUNT(*) FROM " + table)[0][0]);
  }
};

test::PostgresServer& Server() {
  static test::PostgresServer* server = new test::PostgresServer();
  static const struct Stopper {
    ~Stopper() { delete server; }
  } stopper;
  return *server;
}

class KavSqlTest : public ::testing::TestWithParam<SqlDialect> {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(MakeTempDir("kav-sql-test"));
    ledger_ = new fs::path(*dir_ / "ledger");
    ASSERT_TRUE(LayDownDataDirectory(*ledger_).ok);
    DemoOptions o;
    o.manager_password = std::string(kManager);
    o.today = kToday;
    ASSERT_TRUE(MakeDemoLedger(DataDir(*ledger_), o).ok);
    // As kav-setup leaves it: with the readers' lock file.
    ASSERT_TRUE(ReaderLock::MakeLockFile(*ledger_));
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*dir_, ec);
    delete ledger_;
    delete dir_;
  }
  static const fs::path& ledger() { return *ledger_; }

  // A copy of the suite's ledger, for a test that changes it.
  fs::path CopyOfLedger() {
    const fs::path copy = *dir_ / ("copy" + std::to_string(++copies_));
    fs::copy(ledger(), copy, fs::copy_options::recursive);
    return copy;
  }

  // A new, empty mirror of the test's kind.
  Mirror NewMirror(SqlDialect dialect) {
    Mirror m;
    m.dialect = dialect;
    const std::string name = "mirror" + std::to_string(++mirrors_);
    if (dialect == SqlDialect::kSqlite) {
      m.file = *dir_ / (name + ".db");
      m.args = {"--sqlite", m.file.string()};
    } else {
      Server().Psql("postgres", "CREATE DATABASE " + name);
      m.conninfo = Server().Conninfo(name);
      m.args = {"--postgres", m.conninfo};
    }
    return m;
  }

  static Outcome Copy(const fs::path& ledger, const Mirror& m) {
    std::vector<std::string> args = {ledger.string()};
    args.insert(args.end(), m.args.begin(), m.args.end());
    return RunSql(args);
  }

  // The views against the reports of `ledger`, to the cent.
  static void ExpectTheReportsFigures(const fs::path& ledger, const Mirror& m) {
    const SqlDialect d = m.dialect;
    std::unique_ptr<SqlConnection> db = m.Connect();
    {
      SCOPED_TRACE("trial balance");
      std::map<std::string, std::pair<int64_t, int64_t>> report, view;
      for (const auto& row : ReportCsv(ledger, "trial-balance")) {
        if (row.at("row") == "account" || row.at("row") == "totals") {
          report[row.at("row") + " " + row.at("account")] = {Cents(row.at("debit")),
                                                             Cents(row.at("credit"))};
        }
      }
      for (const SqlTextRow& r :
           db->Query("SELECT kind, account, debit, credit FROM trial_balance WHERE kind IN "
                     "('account', 'totals')")) {
        view[*r[0] + " " + r[1].value_or("")] = {Cents(r[2], d), Cents(r[3], d)};
      }
      EXPECT_GT(report.size(), 10u);
      EXPECT_EQ(view, report);
    }
    for (const std::string statement : {"profit-loss", "balance-sheet"}) {
      SCOPED_TRACE(statement);
      std::map<std::string, int64_t> report, view;
      for (const auto& row : ReportCsv(ledger, statement)) {
        std::string section = row.at("section");
        if (section == "LIABLILIES") section = "LIABILITIES";
        std::string description = row.at("description");
        if (description == "LIABLILIES Total") description = "LIABILITIES Total";
        if (row.at("row") == "account")
          report["account " + row.at("account")] = Cents(row.at("amount"));
        if (row.at("row") == "section-total") report[description] = Cents(row.at("amount"));
        if (row.at("row") == "result") report[description] = Cents(row.at("amount"));
      }
      const std::string viewname = statement == "profit-loss" ? "profit_and_loss" : "balance_sheet";
      for (const SqlTextRow& r :
           db->Query("SELECT line, account, description, amount FROM " + viewname)) {
        const std::string key = *r[0] == "account" ? "account " + *r[1] : *r[2];
        view[key] = Cents(r[3], d);
      }
      EXPECT_GT(report.size(), 5u);
      EXPECT_EQ(view, report);
    }
    {
      SCOPED_TRACE("reconciliation");
      std::multiset<std::string> report, view;
      std::map<std::string, int64_t> report_totals, view_totals;
      const std::map<std::string, std::string> kinds = {
          {"deposit", "deposit"}, {"cheque", "cheque"}, {"debit", "direct debit"}};
      for (const auto& row : ReportCsv(ledger, "reconciliation-detail")) {
        const std::string& what = row.at("row");
        if (kinds.count(what) != 0) {
          report.insert(row.at("bank") + " " + kinds.at(what) + " " + row.at("date") + " " +
                        std::to_string(Cents(row.at("amount"))) + " " + row.at("narration"));
        }
        if (what.rfind("unpresented-", 0) == 0 || what == "ledger") {
          report_totals[row.at("bank") + " " + what] = Cents(row.at("amount"));
        }
      }
      for (const SqlTextRow& r :
           db->Query("SELECT bank, kind, date, amount, narration FROM unpresented_items")) {
        view.insert(*r[0] + " " + *r[1] + " " + r[2].value_or("") + " " +
                    std::to_string(Cents(r[3], d)) + " " + *r[4]);
      }
      for (const SqlTextRow& r :
           db->Query("SELECT bank, unpresented_deposits, unpresented_cheques,"
                     " unpresented_direct_debits, ledger_balance FROM bank_reconciliation")) {
        view_totals[*r[0] + " unpresented-deposits"] = Cents(r[1], d);
        view_totals[*r[0] + " unpresented-cheques"] = Cents(r[2], d);
        view_totals[*r[0] + " unpresented-debits"] = Cents(r[3], d);
        view_totals[*r[0] + " ledger"] = Cents(r[4], d);
      }
      EXPECT_FALSE(report.empty());
      EXPECT_EQ(view, report);
      EXPECT_EQ(view_totals, report_totals);
    }
    {
      SCOPED_TRACE("account movements");
      // Each account's lines as the detail transactions report totals them,
      // and its last running balance is its balance.
      std::map<std::string, int64_t> report, view;
      for (const auto& row : ReportCsv(ledger, "transactions")) {
        if (row.at("row") == "line") report[row.at("account")] += Cents(row.at("amount"));
      }
      for (const SqlTextRow& r :
           db->Query("SELECT shown, SUM(amount) FROM account_movements GROUP BY shown")) {
        view[*r[0]] = Cents(r[1], d);
      }
      EXPECT_FALSE(report.empty());
      EXPECT_EQ(view, report);
      for (const SqlTextRow& r :
           db->Query("SELECT m.running_balance, a.balance FROM account_movements m JOIN accounts a"
                     " ON a.code = m.account WHERE m.line_no = (SELECT MAX(n.line_no) FROM"
                     " account_movements n WHERE n.account = m.account AND n.date = (SELECT"
                     " MAX(o.date) FROM account_movements o WHERE o.account = m.account))")) {
        EXPECT_EQ(Cents(r[0], d), Cents(r[1], d));
      }
    }
  }

  // Copies counted by the library itself, after a change of `ledger`.
  static std::map<std::string, std::pair<int64_t, int64_t>> CopyCounting(const fs::path& ledger,
                                                                         const Mirror& m) {
    std::unique_ptr<SqlConnection> db = m.Connect();
    const CopiesFolder copies;
    const LedgerSnapshot snapshot = ReadLedgerSnapshot(ledger, FALIASES(1), copies.dir);
    MirrorRun run;
    run.ledger_dir = ledger.string();
    run.now = "2027-01-03T10:30:00Z";
    std::map<std::string, std::pair<int64_t, int64_t>> copied;
    for (const TableCopy& t : UpdateMirror(*db, snapshot, run).tables) {
      if (t.copied != 0 || t.removed != 0) copied[t.ledger_table] = {t.copied, t.removed};
    }
    return copied;
  }

  static fs::path* dir_;
  static fs::path* ledger_;
  int copies_ = 0;
  int mirrors_ = 0;
};

fs::path* KavSqlTest::dir_ = nullptr;
fs::path* KavSqlTest::ledger_ = nullptr;

std::string Name(const ::testing::TestParamInfo<SqlDialect>& info) {
  return info.param == SqlDialect::kSqlite ? "Sqlite" : "Postgres";
}

INSTANTIATE_TEST_SUITE_P(Both, KavSqlTest,
                         ::testing::Values(SqlDialect::kSqlite, SqlDialect::kPostgres), Name);

TEST_P(KavSqlTest, TheViewsGiveTheReportsFiguresAndTheLedgerIsNotWritten) {
  const Mirror m = NewMirror(GetParam());
  const auto before = Snapshot(ledger());
  const Outcome o = Copy(ledger(), m);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_NE(o.out.find("made "), std::string::npos);
  ExpectTheReportsFigures(ledger(), m);
  EXPECT_EQ(Snapshot(ledger()), before);
  // The password, and its hash, stay out of the mirror.
  for (const SqlTextRow& r : m.Query("SELECT * FROM ledger")) {
    for (const auto& v : r) EXPECT_EQ(v.value_or("").find("$"), std::string::npos);
  }
  const auto state = m.Query("SELECT magic, schema_version, runs FROM kav_mirror");
  ASSERT_EQ(state.size(), 1u);
  EXPECT_EQ(*state[0][0], "KAV ledger mirror");
  EXPECT_EQ(*state[0][1], "1");
  // A second run with nothing changed copies nothing, though the history's
  // file was written again (a new time, the same records).
  const fs::path history = ledger() / "TRN001.DBF";
  fs::last_write_time(history, fs::last_write_time(history) + std::chrono::seconds(5));
  const Outcome again = Copy(ledger(), m);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find(": 0 rows copied, 0 removed"), std::string::npos) << again.out;
  EXPECT_EQ(*m.Query("SELECT runs FROM kav_mirror")[0][0], "2");
}

TEST_P(KavSqlTest, ASecondRunCopiesExactlyEachChange) {
  const fs::path copy = CopyOfLedger();
  const Mirror m = NewMirror(GetParam());
  ASSERT_EQ(Copy(copy, m).status, 0);
  Books books(copy);
  using Copied = std::map<std::string, std::pair<int64_t, int64_t>>;

  // Posting the closed batch 26: its batch record, the chart records of its
  // accounts (with their sub-headings and headings), its bank's totals, one
  // deposit item for its bank line, and the system record's count; the
  // history itself does not change.
  {
    std::map<std::string, Money> before;
    {
      Table chart = Table::Open(books.dir, books.files.ACCFILE);
      for (chart.GoTop(); !chart.Eof(); chart.Skip())
        before[chart.Str("ACCNUMBER")] = chart.Cents("ACCBAL");
    }
    Table system = Table::Open(books.dir, books.files.SYSFILE);
    LocateSystemRecord(system, 1);
    const SystemRecord rec = SystemRecord::Read(system);
    books.cal = Calendar(rec.SYSFIRSTPD, rec.SYSPERSIZE, rec.SYSPERTYPE, rec.SYSMAXPER);
    PostingTables t = PostingTables::Open(books);
    const PostOutcome posted = PostBatch(books, t, 26, kToday);
    ASSERT_FALSE(posted.refusal) << posted.refusal.message;
    int64_t changed_chart = 0;
    Table chart = Table::Open(books.dir, books.files.ACCFILE);
    for (chart.GoTop(); !chart.Eof(); chart.Skip()) {
      changed_chart += before[chart.Str("ACCNUMBER")] != chart.Cents("ACCBAL") ? 1 : 0;
    }
    int64_t bank_lines = 0;
    for (const PostedLine& l : posted.lines) bank_lines += l.TRNBANK != 0 ? 1 : 0;
    ASSERT_GT(bank_lines, 0);
    const Copied expected = {{"ACC001", {changed_chart, changed_chart}},
                             {"BAT001", {1, 1}},
                             {"BNK001", {1, 1}},
                             {"BRD001", {bank_lines, 0}},
                             {"SYSTEM", {1 + 12, 1 + 12}}};
    EXPECT_EQ(CopyCounting(copy, m), expected);
    ExpectTheReportsFigures(copy, m);
  }
  // Closing batch 27 moves its lines from the open lines to the history.
  {
    Table batches = Table::Open(books.dir, books.files.BATFILE, {books.files.BATFILE});
    Table open_lines = Table::Open(books.dir, books.files.ATNFILE);
    const int64_t lines = m.Count("open_lines WHERE batch = 27");
    ASSERT_GT(lines, 0);
    ASSERT_FALSE(CloseBatch(books, batches, open_lines, 27));
    const Copied expected = {{"ATN001", {m.Count("open_lines") - lines, m.Count("open_lines")}},
                             {"BAT001", {1, 1}},
                             {"TRN001", {lines, 0}}};
    EXPECT_EQ(CopyCounting(copy, m), expected);
    EXPECT_EQ(m.Count("lines WHERE batch = 27"), lines);
  }
  // A cheque marked presented: the item and its bank's total.
  {
    Table items = Table::Open(books.dir, books.files.BRCFILE);
    Table banks = Table::Open(books.dir, books.files.BNKFILE);
    ASSERT_TRUE(items.Locate([](const Table& t) { return !t.Bool("BRFPRESENT"); }));
    const int64_t unpresented = m.Count("unpresented_items");
    {
      Transaction tx(books.dir);
      ASSERT_TRUE(MarkPresented(items, ItemTable::kCheques, banks, true));
      tx.Commit();
    }
    const Copied expected = {{"BNK001", {1, 1}}, {"BRC001", {1, 1}}};
    EXPECT_EQ(CopyCounting(copy, m), expected);
    EXPECT_EQ(m.Count("unpresented_items"), unpresented - 1);
    ExpectTheReportsFigures(copy, m);
  }
  // A chart change, with text that would break a statement spliced
  // together, and a character of the PC's code page (0x82, e acute).
  {
    const std::string text = "O'Brien\x82; DROP TABLE x";
    Table chart = Table::Open(books.dir, books.files.ACCFILE, {books.files.ACCFILE});
    ASSERT_TRUE(chart.Seek("10001001"));
    chart.SetStr("ACCDESCRIP", text);
    chart.Flush();
    const int64_t lines = m.Count("lines");
    const Copied expected = {{"ACC001", {1, 1}}};
    EXPECT_EQ(CopyCounting(copy, m), expected);
    EXPECT_EQ(*m.Query("SELECT description FROM accounts WHERE code = '10001001'")[0][0],
              "O'Brien\xC3\xA9; DROP TABLE x");
    EXPECT_EQ(m.Count("lines"), lines);
  }
  // A chart record deleted and the table packed: every record after it
  // moves up one, and the mirror follows without holding a code twice.
  {
    Table chart = Table::Open(books.dir, books.files.ACCFILE, {books.files.ACCFILE});
    ASSERT_TRUE(chart.Seek("20001003"));
    chart.SetOrder(0);
    const int64_t at = chart.RecNo();
    const int64_t records = chart.RecCount();
    chart.Delete();
    chart.Pack();
    chart.Flush();
    const Copied expected = {{"ACC001", {records - at, records - at + 1}}};
    EXPECT_EQ(CopyCounting(copy, m), expected);
    EXPECT_EQ(m.Count("accounts"), records - 1);
    EXPECT_EQ(m.Count("accounts WHERE code = '20001003'"), 0);
  }
  // An end of period, every batch closed and posted first: the period's
  // balances appended, the system record's dates, and the banks' totals
  // where their recount moves them.
  {
    Table batches = Table::Open(books.dir, books.files.BATFILE, {books.files.BATFILE});
    Table open_lines = Table::Open(books.dir, books.files.ATNFILE);
    for (int b = 28; b <= 30; ++b) ASSERT_FALSE(CloseBatch(books, batches, open_lines, b));
    PostingTables t = PostingTables::Open(books);
    for (int b = 27; b <= 30; ++b) ASSERT_FALSE(PostBatch(books, t, b, kToday).refusal);
  }
  ASSERT_EQ(CopyCounting(copy, m).count("TRN001"), 1u);
  {
    auto bank_totals = [&books] {
      std::vector<std::pair<Money, Money>> totals;
      Table banks = Table::Open(books.dir, books.files.BNKFILE);
      for (banks.GoTop(); !banks.Eof(); banks.Skip()) {
        totals.emplace_back(banks.Cents("BNKUNPCHK"), banks.Cents("BNKUNPDEP"));
      }
      return totals;
    };
    const auto banks_before = bank_totals();
    const int64_t balances_before = Table::Open(books.dir, books.files.ABLFILE).RecCount();
    const ClosedPeriod closed = ClosePeriod(books, books.cal.MAXPERIODS);
    ASSERT_FALSE(closed.refusal) << closed.refusal.message;
    const int64_t added = Table::Open(books.dir, books.files.ABLFILE).RecCount() - balances_before;
    ASSERT_GT(added, 0);
    const auto banks_after = bank_totals();
    int64_t banks_moved = 0;
    for (size_t i = 0; i < banks_after.size(); ++i) {
      banks_moved += banks_after[i] != banks_before[i] ? 1 : 0;
    }
    Copied expected = {{"ABL001", {added, 0}}, {"SYSTEM", {1 + 12, 1 + 12}}};
    if (banks_moved > 0) expected["BNK001"] = {banks_moved, banks_moved};
    EXPECT_EQ(CopyCounting(copy, m), expected);
    EXPECT_EQ(*m.Query("SELECT closed_period FROM ledger")[0][0], std::to_string(closed.PERIOD));
    ExpectTheReportsFigures(copy, m);
  }
}

// A run beside a posting: the mirror holds the books before it or after it,
// never a mix (the readers' lock keeps the run out while posting writes).
TEST_P(KavSqlTest, ARunBesideAPostingHoldsTheBooksBeforeOrAfterIt) {
  auto post = [](const fs::path& ledger) {
    Books books(ledger);
    Table system = Table::Open(books.dir, books.files.SYSFILE);
    LocateSystemRecord(system, 1);
    const SystemRecord rec = SystemRecord::Read(system);
    books.cal = Calendar(rec.SYSFIRSTPD, rec.SYSPERSIZE, rec.SYSPERTYPE, rec.SYSMAXPER);
    PostingTables t = PostingTables::Open(books);
    return !PostBatch(books, t, 26, kToday).refusal;
  };
  auto state = [](const Mirror& m) { return *m.Query("SELECT state FROM kav_mirror")[0][0]; };
  const fs::path after = CopyOfLedger();
  ASSERT_TRUE(post(after));
  const Mirror before_mirror = NewMirror(GetParam());
  const Mirror after_mirror = NewMirror(GetParam());
  ASSERT_EQ(Copy(ledger(), before_mirror).status, 0);
  ASSERT_EQ(Copy(after, after_mirror).status, 0);
  const std::string before_state = state(before_mirror);
  const std::string after_state = state(after_mirror);
  ASSERT_NE(before_state, after_state);

  for (int round = 0; round < 3; ++round) {
    const fs::path ledger_copy = CopyOfLedger();
    const Mirror m = NewMirror(GetParam());
    const pid_t child = fork();
    if (child == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5 * round));
      _exit(post(ledger_copy) ? 0 : 1);
    }
    std::set<std::string> seen;
    for (bool running = true; running;) {
      int status = 0;
      running = waitpid(child, &status, WNOHANG) == 0;
      const Outcome o = Copy(ledger_copy, m);
      ASSERT_EQ(o.status, 0) << o.err;
      seen.insert(state(m));
      const auto totals = m.Query("SELECT debit, credit FROM trial_balance WHERE kind = 'totals'");
      EXPECT_EQ(totals[0][0], totals[0][1]);
    }
    EXPECT_TRUE(seen.count(after_state) == 1);
    for (const std::string& s : seen) {
      EXPECT_TRUE(s == before_state || s == after_state) << s;
    }
  }
}

// The typed tables (the chart among them) are read while the mirror is
// written, after the readers' lock was let go: a posting kav commits then
// is not in the copy, which holds the books as they were read under the lock
// (and is not refused as a table changed under the program either), however
// small the table layer's cache.
TEST_P(KavSqlTest, AChangeAfterTheLedgerWasReadStaysOutOfTheMirror) {
  const fs::path copy = CopyOfLedger();
  const Mirror before = NewMirror(GetParam());
  ASSERT_EQ(Copy(copy, before).status, 0);
  TableImage::SetCacheLimits(2048, 512);
  struct CacheBack {
    ~CacheBack() {
      TableImage::SetCacheLimits(TableImage::kDefaultCacheBytes, TableImage::kDefaultWindowBytes);
    }
  } cache_back;
  const CopiesFolder copies;
  const LedgerSnapshot snapshot = ReadLedgerSnapshot(copy, FALIASES(1), copies.dir);
  // Another program's posting, as kav's would be.
  const pid_t child = fork();
  if (child == 0) {
    Books books(copy);
    Table system = Table::Open(books.dir, books.files.SYSFILE);
    LocateSystemRecord(system, 1);
    const SystemRecord rec = SystemRecord::Read(system);
    books.cal = Calendar(rec.SYSFIRSTPD, rec.SYSPERSIZE, rec.SYSPERTYPE, rec.SYSMAXPER);
    PostingTables t = PostingTables::Open(books);
    _exit(PostBatch(books, t, 26, kToday).refusal ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const Mirror m = NewMirror(GetParam());
  {
    std::unique_ptr<SqlConnection> db = m.Connect();
    MirrorRun run;
    run.ledger_dir = copy.string();
    run.now = "2027-01-03T10:30:00Z";
    UpdateMirror(*db, snapshot, run);
  }
  const char* kAccounts = "SELECT code, balance FROM accounts ORDER BY code";
  EXPECT_TRUE(m.Query(kAccounts) == before.Query(kAccounts));
  const char* kBatches = "SELECT * FROM batches ORDER BY 1";
  EXPECT_TRUE(m.Query(kBatches) == before.Query(kBatches));
  fs::remove_all(copy);
}

TEST_P(KavSqlTest, AKilledRunLeavesTheMirrorAsItWas) {
  // A ledger big enough that a copy takes a while.
  const fs::path big = *dir_ / "big";
  ASSERT_TRUE(LayDownDataDirectory(big).ok);
  DemoOptions o;
  o.manager_password = std::string(kManager);
  o.today = kToday;
  o.lines = 300000;
  ASSERT_TRUE(MakeDemoLedger(DataDir(big), o).ok);
  const Mirror m = NewMirror(GetParam());
  ASSERT_EQ(Copy(ledger(), m).status, 0);
  const auto was = m.Query("SELECT state, runs, (SELECT COUNT(*) FROM lines) FROM kav_mirror");

  // kav-sql itself, killed half-way through making the mirror again.
  std::vector<std::string> args = {KAV_BINARY_DIR "/kav-sql", big.string()};
  args.insert(args.end(), m.args.begin(), m.args.end());
  args.push_back("--rebuild");
  args.push_back("--password-stdin");
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(in[0], 0);
    close(in[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  const std::string password = std::string(kManager) + "\n";
  ASSERT_EQ(write(in[1], password.data(), password.size()), static_cast<ssize_t>(password.size()));
  close(in[1]);
  // Killed once it is writing the mirror: SQLite's rollback journal is
  // there, or the server is taking the history's rows.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::unique_ptr<SqlConnection> watcher =
      m.dialect == SqlDialect::kPostgres ? m.Connect() : nullptr;
  auto writing = [&] {
    if (m.dialect == SqlDialect::kSqlite) return fs::exists(m.file.string() + "-journal");
    return !watcher
                ->Query(
                    "SELECT 1 FROM pg_stat_activity WHERE query LIKE 'COPY lines%'"
                    " AND state = 'active'")
                .empty();
  };
  while (!writing() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";

  EXPECT_EQ(m.Query("SELECT state, runs, (SELECT COUNT(*) FROM lines) FROM kav_mirror"), was);
  ExpectTheReportsFigures(ledger(), m);
  // And the next run goes on from there.
  const Outcome next = Copy(ledger(), m);
  EXPECT_EQ(next.status, 0) << next.err;
}

TEST_F(KavSqlTest, SqliteAndPostgresGiveTheSameFigures) {
  const Mirror lite = NewMirror(SqlDialect::kSqlite);
  const Mirror pg = NewMirror(SqlDialect::kPostgres);
  ASSERT_EQ(Copy(ledger(), lite).status, 0);
  ASSERT_EQ(Copy(ledger(), pg).status, 0);
  // Every view, every row, with amounts in cents and truth values as 0/1.
  const std::vector<std::pair<std::string, std::vector<bool>>> views = {
      {"SELECT code, account, kind, description, debit, credit FROM trial_balance",
       {false, false, false, false, true, true}},
      {"SELECT line, section, code, account, description, amount FROM profit_and_loss",
       {false, false, false, false, false, true}},
      {"SELECT line, section, code, account, description, amount FROM balance_sheet",
       {false, false, false, false, false, true}},
      {"SELECT account, date, line_no, amount, running_balance FROM account_movements"
       " ORDER BY account, date, line_no",
       {false, false, false, true, true}},
      {"SELECT bank, kind, item_no, date, ref, narration, amount FROM unpresented_items"
       " ORDER BY bank, kind, item_no",
       {false, false, false, false, false, false, true}},
      {"SELECT bank, ledger_balance, unpresented_deposits, unpresented_cheques,"
       " unpresented_direct_debits, adjusted_balance FROM bank_reconciliation ORDER BY bank",
       {false, true, true, true, true, true}},
  };
  for (const auto& [sql, amounts] : views) {
    SCOPED_TRACE(sql);
    auto normal = [&amounts, &sql](const Mirror& m) {
      std::vector<std::vector<std::string>> rows;
      for (const SqlTextRow& r : m.Query(sql)) {
        std::vector<std::string> row;
        for (size_t c = 0; c < r.size(); ++c) {
          row.push_back(amounts[c] ? (r[c] ? std::to_string(Cents(r[c], m.dialect)) : "NULL")
                                   : r[c].value_or("NULL"));
        }
        rows.push_back(row);
      }
      return rows;
    };
    const auto a = normal(lite);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, normal(pg));
  }
}

// A user of slot `slot` with `password` and the access string `access`.
void SetUser(const fs::path& dir, uint32_t slot, std::string_view password,
             const std::string& access) {
  const FileNames files = FALIASES(1);
  Table pas = Table::Open(DataDir(dir), files.PASFILE);
  while (pas.RecCount() < slot) pas.AppendBlank();
  pas.Goto(slot);
  pas.SetStr("PASSWORD", ENCRIPT(password));
  pas.SetStr("PASACCESSA", access);
}

std::string AccessWith(std::initializer_list<int> positions) {
  std::string access(31, ' ');
  for (int p : positions) access[static_cast<size_t>(p - 1)] = 'R';
  return access;
}

TEST_F(KavSqlTest, EveryRefusalIsOneLineAndLeavesTheMirrorAsItWas) {
  const fs::path copy = CopyOfLedger();
  // The reports menu is position 4, its detail transactions report (G) 19.
  SetUser(copy, 1, "AUDITOR", AccessWith({4, 19}));
  SetUser(copy, 2, "CLERK", AccessWith({4, 21}));
  const Mirror m = NewMirror(SqlDialect::kSqlite);
  ASSERT_EQ(Copy(copy, m).status, 0);
  const std::string mirror = ReadBytes(m.file);

  const fs::path other = *dir_ / "other.db";
  {
    std::unique_ptr<SqlConnection> db = OpenSqlite(other);
    db->Execute("CREATE TABLE invoices (id INTEGER PRIMARY KEY, total INTEGER)");
  }
  const fs::path text = *dir_ / "notes.txt";
  std::ofstream(text) << "not a database, and long enough to be looked at as one: "
                      << std::string(200, 'x') << "\n";
  const fs::path older = *dir_ / "older.db";
  fs::copy_file(m.file, older);
  OpenSqlite(older)->Execute("UPDATE kav_mirror SET schema_version = 0");
  const fs::path newer = *dir_ / "newer.db";
  fs::copy_file(m.file, newer);
  OpenSqlite(newer)->Execute("UPDATE kav_mirror SET schema_version = 99");

  // A history whose header counts three records more than it holds.
  const fs::path torn = CopyOfLedger();
  {
    std::fstream trn(torn / "TRN001.DBF", std::ios::in | std::ios::out | std::ios::binary);
    unsigned char count[4];
    trn.seekg(4);
    trn.read(reinterpret_cast<char*>(count), 4);
    uint32_t n = count[0] | count[1] << 8 | count[2] << 16 | uint32_t{count[3]} << 24;
    n += 3;
    for (int i = 0; i < 4; ++i) count[i] = static_cast<unsigned char>(n >> (8 * i));
    trn.seekp(4);
    trn.write(reinterpret_cast<const char*>(count), 4);
  }

  struct Case {
    std::vector<std::string> args;
    std::string password;
    std::string line;
  };
  const std::string d = copy.string();
  const std::string f = m.file.string();
  const std::vector<Case> cases = {
      {{d, f}, "WRONG", "kav-sql: Invalid password\n"},
      {{d, f}, "CLERK", "kav-sql: No access allowed\n"},
      {{d, "--sqlite", other.string()},
       std::string(kManager),
       "kav-sql: " + other.string() + ": not a KAV mirror: it holds other tables\n"},
      {{d, "--sqlite", text.string()},
       std::string(kManager),
       "kav-sql: " + text.string() + ": file is not a database\n"},
      {{d, older.string()},
       std::string(kManager),
       "kav-sql: " + older.string() + ": its schema version 0 is older than 1: use --rebuild\n"},
      {{d, newer.string()},
       std::string(kManager),
       "kav-sql: " + newer.string() + ": its schema version 99 is newer than this kav-sql's 1\n"},
      {{d, "--rebuild", other.string()},
       std::string(kManager),
       "kav-sql: " + other.string() + ": not a KAV mirror: it holds other tables\n"},
      {{d, (copy / "MIRROR.DB").string()},
       std::string(kManager),
       "kav-sql: " + (copy / "MIRROR.DB").string() +
           " lies in the data directory, which kav-sql never writes\n"},
      {{d, "--postgres", "host=/nonexistent user=kav password=secret"},
       std::string(kManager),
       "kav-sql: the connection string names a password; keep it in PGPASSFILE\n"},
      {{d, "--postgres", "postgresql://kav:secret@localhost/db"},
       std::string(kManager),
       "kav-sql: the connection string names a password; keep it in PGPASSFILE\n"},
      // libpq's own reason after ours: a line beginning so.
      {{d, "--postgres", "host=/nonexistent-kav-folder user=kav"},
       std::string(kManager),
       "kav-sql: PostgreSQL: connection to server on socket"},
      {{d, "--postgres", "nonsense"}, std::string(kManager), "kav-sql: the connection string: "},
      {{(*dir_ / "missing").string(), f},
       std::string(kManager),
       "kav-sql: data directory not found: " + (*dir_ / "missing").string() + "\n"},
      {{d},
       std::string(kManager),
       "kav-sql: usage: kav-sql DIR [--sqlite] FILE | kav-sql DIR --postgres CONNINFO\n"},
      {{d, f, "--sqlite", f},
       std::string(kManager),
       "kav-sql: give one mirror: --sqlite FILE or --postgres CONNINFO\n"},
      {{d, f, "--format", "csv"},
       std::string(kManager),
       "kav-sql: unknown option --format (kav-sql --help lists them)\n"},
  };
  const auto ledger_before = Snapshot(copy);
  const std::string older_bytes = ReadBytes(older);
  const std::string other_bytes = ReadBytes(other);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Outcome o = RunSql(c.args, c.password);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    if (c.line == "TORN") {
      EXPECT_EQ(o.err.rfind("kav-sql: TRN001.DBF is damaged: ", 0), 0u) << o.err;
      EXPECT_NE(o.err.find(" - use Repair\n"), std::string::npos) << o.err;
    } else if (c.line.back() != '\n') {
      EXPECT_EQ(o.err.rfind(c.line, 0), 0u) << o.err;
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    } else {
      EXPECT_EQ(o.err, c.line);
    }
    // The wording fits 79 columns; the test folder's paths are not wording.
    std::string wording = o.err;
    for (const std::string& path : {other.string(), text.string(), older.string(), newer.string(),
                                    torn.string(), copy.string(), dir_->string()}) {
      for (size_t at; (at = wording.find(path)) != std::string::npos;)
        wording.replace(at, path.size(), "X");
    }
    // (libpq's own reasons aside).
    if (c.line.back() == '\n') {
      EXPECT_LE(wording.size(), 80u) << wording;
    }
  }
  EXPECT_EQ(ReadBytes(m.file), mirror);
  EXPECT_EQ(ReadBytes(older), older_bytes);
  EXPECT_EQ(ReadBytes(other), other_bytes);
  EXPECT_EQ(Snapshot(copy), ledger_before);
  EXPECT_FALSE(fs::exists(copy / "MIRROR.DB"));

  // The auditor may; --rebuild makes an older mirror again.
  EXPECT_EQ(RunSql({d, f}, "AUDITOR").status, 0);
  const Outcome rebuilt = RunSql({d, older.string(), "--rebuild"});
  EXPECT_EQ(rebuilt.status, 0) << rebuilt.err;
  Mirror rebuilt_mirror;
  rebuilt_mirror.file = older;
  EXPECT_EQ(*rebuilt_mirror.Query("SELECT schema_version FROM kav_mirror")[0][0], "1");
}

TEST_F(KavSqlTest, AFullDiskIsOneLineAndTheMirrorAsItWas) {
  const fs::path copy = CopyOfLedger();
  const Mirror m = NewMirror(SqlDialect::kSqlite);
  ASSERT_EQ(Copy(copy, m).status, 0);
  // Many more lines than the file may grow by.
  {
    Books books(copy);
    fs::copy_file(copy / (books.files.TRNFILE + ".DBF"), copy / "MORE.DBF");
    {
      Table history = Table::Open(books.dir, books.files.TRNFILE);
      Table more = Table::Open(books.dir, "MORE");
      history.AppendFrom(more);
    }
    fs::remove(copy / "MORE.DBF");
  }
  const std::string before = ReadBytes(m.file);
  const int64_t pages = std::stoll(*m.Query("PRAGMA page_count")[0][0]) + 4;
  const Outcome o =
      RunSql({copy.string(), m.file.string()}, std::string(kManager), static_cast<int>(pages));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "kav-sql: " + m.file.string() +
                       ": database or disk is full (the mirror is as it was)\n");
  EXPECT_EQ(ReadBytes(m.file), before);
}

TEST_F(KavSqlTest, APostgresUserWithoutRightsIsOneLineAndNothingChanged) {
  const Mirror m = NewMirror(SqlDialect::kPostgres);
  const std::string db = m.conninfo.substr(m.conninfo.rfind('=') + 1);
  Server().Psql(db,
                "CREATE ROLE reader LOGIN; REVOKE CREATE ON SCHEMA public FROM PUBLIC;"
                " REVOKE CREATE ON DATABASE " +
                    db + " FROM PUBLIC");
  Mirror as_reader = m;
  as_reader.conninfo = Server().Conninfo(db, "reader");
  as_reader.args = {"--postgres", as_reader.conninfo};
  const Outcome o = Copy(ledger(), as_reader);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "kav-sql: PostgreSQL: permission denied for database " + db +
                       " (the mirror is as it was)\n");
  EXPECT_TRUE(m.Query("SELECT nspname FROM pg_namespace WHERE nspname = 'kav'").empty());
  // The mirror made by its owner, then read by a role that may only read.
  ASSERT_EQ(Copy(ledger(), m).status, 0);
  Server().Psql(db,
                "GRANT USAGE ON SCHEMA kav TO reader;"
                " GRANT SELECT ON ALL TABLES IN SCHEMA kav TO reader");
  EXPECT_FALSE(as_reader.Query("SELECT * FROM trial_balance").empty());
  const Outcome again = Copy(ledger(), as_reader);
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(std::count(again.err.begin(), again.err.end(), '\n'), 1) << again.err;
}

}  // namespace
}  // namespace kav

namespace kav {
namespace {

// The mirror reads a table from its private copy a chunk of records at a
// time: records asked for out of order, across chunk ends, are the file's,
// and the fingerprints are those of the file's bytes.
TEST(SqlTableBytesTest, RecordsReadAChunkAtATimeAreTheFilesAndSoAreItsHashes) {
  const fs::path dir = MakeTempDir("kav-sql-chunks");
  const fs::path ledger = dir / "ledger";
  ASSERT_TRUE(LayDownDataDirectory(ledger).ok);
  DemoOptions o;
  o.manager_password = std::string(kManager);
  o.today = kToday;
  o.lines = 10'000;  // three chunks, the last a part one
  ASSERT_TRUE(MakeDemoLedger(DataDir(ledger), o).ok);
  const fs::path file = ledger / "TRN001.DBF";
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  const CopiesFolder copies;
  const SqlTableBytes table = SqlTableBytes::Read(file, copies.dir);
  const uint32_t n = table.count();
  ASSERT_GT(n, 2 * SqlTableBytes::kChunkRecords);
  const size_t header = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
  const size_t length = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
  ASSERT_EQ(bytes.size(), header + size_t{n} * length + 1);  // and the end-of-file mark

  // Where each field lies in a record, from the file's field descriptors.
  std::map<std::string, std::pair<size_t, size_t>> fields;  // name: offset, width
  for (size_t at = 32, offset = 1; at + 32 <= header && bytes[at] != '\r'; at += 32) {
    const std::string name(bytes.c_str() + at);
    const size_t width = static_cast<uint8_t>(bytes[at + 16]);
    fields[name] = {offset, width};
    offset += width;
  }
  const uint32_t k = SqlTableBytes::kChunkRecords;
  for (const uint32_t recno : {n, 1u, k + 1, k, 2 * k + 1, 2u, n - 1, k + 2, 1u}) {
    SCOPED_TRACE(recno);
    const std::string record = bytes.substr(header + size_t{recno - 1} * length, length);
    EXPECT_EQ(table.Deleted(recno), record[0] == '*');
    for (const char* name : {"TRNREF", "TRNAMT", "TRNBATCHID"}) {
      const auto [offset, width] = fields.at(name);
      EXPECT_EQ(table.Raw(recno, table.Field(name)), record.substr(offset, width)) << name;
    }
  }
  EXPECT_EQ(table.records_hash(), Hash64(bytes.data() + header, size_t{n} * length));
  ASSERT_EQ(table.chunk_hashes().size(), (n + k - 1) / k);
  for (uint32_t c = 0; c < table.chunk_hashes().size(); ++c) {
    const size_t records = std::min<size_t>(k, n - c * k);
    EXPECT_EQ(table.chunk_hashes()[c],
              Hash64(bytes.data() + header + size_t{c} * k * length, records * length));
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace kav
