// End of period from its screen: its refusals, the questions, the backup
// first, the period-balance rows and the profit-and-loss row, the bank
// totals, the supplier ageing and the new period (ClosePeriod itself, under
// a failing write and on what it refuses, is among the ledger's tests).
#include "entry/end_of_period.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ledger/account_code.h"
#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/storage/file_store.h"
#include "platform/values/error.h"
#include "support/posting_fixture.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

class EndOfPeriodTest : public ::testing::Test {
 protected:
  // The ledger's first period (January 2026) is open; the session date lies
  // in February, so end of period may run.
  EndOfPeriodTest() { NextPeriodDate(2); }
  Session& s() { return fx_.s(); }

  void NextPeriodDate(int period) {
    s().CURPERIOD = period;
    s().TASKDATE = DTOC(PERBEGIN(s().cal, period) + 4, s().date_style);
  }

  // Runs ENDPERP on `keys`, which it must use up.
  void Run(std::string_view keys) {
    fx_.Keys(keys);
    ENDPERP(s());
    EXPECT_EQ(fx_.console().pending(), 0u);
  }

  // The period-balance rows: code + period to value.
  std::map<std::string, Money> PeriodBalances() {
    std::map<std::string, Money> rows;
    Table t = fx_.Open(s().files.ABLFILE, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      rows[t.Str("ABLACC") + "/" + std::to_string(t.Int("ABLPER"))] = t.Cents("ABLV");
    }
    return rows;
  }

  // The trading chart in balance (chart.h).
  void TradingLedger() { PutChart(s(), TradingChart()); }

  PostingFixture fx_;
};

TEST_F(EndOfPeriodTest, TwoYesAnswersCloseThePeriodWithItsBalancesAndProfit) {
  TradingLedger();
  fx_.Batch(1, "J", true, true);  // posted batches do not stand in the way
  Run("Y{Enter}Y{Enter}");

  const std::map<std::string, Money> rows = PeriodBalances();
  // One row per record with a balance (headings and sub-headings too), none
  // for the zero balance, and the profit-and-loss row.
  EXPECT_EQ(rows.size(), 16u + 1u);
  EXPECT_EQ(rows.count("SALE0102/1"), 0u);
  EXPECT_EQ(rows.at("BANK00  /1"), M("420.00"));
  EXPECT_EQ(rows.at("SALE0101/1"), M("-500.00"));
  // Revenue 500.00 (a credit), costs 100.00, other income 20.00: a profit of
  // 420.00, stored as the credit -420.00; headings are not counted again.
  EXPECT_EQ(rows.at("----P&LA/1"), M("-420.00"));
  // The balance sheet balances: assets + liabilities + the period's result.
  Money assets_and_liabilities;
  for (const char* code : {"BANK0101", "EQUP0001", "LOAN0101"}) {
    assets_and_liabilities += rows.at(std::string(code) + "/1");
  }
  EXPECT_EQ(assets_and_liabilities + rows.at("----P&LA/1"), Money());

  EXPECT_EQ(fx_.System().SYSUPDATE, Date::FromYmd(2026, 1, 31));
  EXPECT_EQ(fx_.System().SYSLPDATE, Date::FromYmd(2026, 2, 28));
  // The balances stay cumulative.
  EXPECT_EQ(fx_.Balance("BANK0101"), M("420.00"));
  EXPECT_EQ(fx_.Text(10, 20, 41), "               Please wait..             ");
  EXPECT_EQ(fx_.Text(11, 20, 42), std::string(42, ' '));
  EXPECT_EQ(fx_.Row(12), std::string(80, ' '));
}

// The warning's only way back: a backup made before the period closes, which
// opens as the ledger was, and which the message line names.
TEST_F(EndOfPeriodTest, ABackupOfTheLedgerAsItWasComesFirst) {
  TradingLedger();
  const auto before = fx_.Snapshot();
  Run("Y{Enter}Y{Enter}");
  ASSERT_EQ(fx_.System().SYSUPDATE, Date::FromYmd(2026, 1, 31));
  std::vector<fs::path> backups;
  for (const auto& e : fs::directory_iterator(fx_.dir() / "BACKUP")) backups.push_back(e.path());
  ASSERT_EQ(backups.size(), 1u);
  const std::string name = backups[0].filename().string();
  EXPECT_TRUE(name.ends_with("-end-of-period")) << name;
  EXPECT_EQ(fx_.Message(), "Period closed; backup in BACKUP/" + name);
  // Every file of the ledger, byte for byte as before; and it opens as the
  // ledger with its period still open.
  for (const auto& [file, bytes] : before) {
    std::ifstream in(backups[0] / file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              bytes)
        << file;
  }
  Table system = Table::Open(DataDir(backups[0]), s().files.SYSFILE);
  ASSERT_TRUE(LocateSystemRecord(system, s().PROJID));
  EXPECT_EQ(system.DateOf("SYSUPDATE"), Date::FromYmd(2025, 12, 31));
}

// Twelve end-of-period backups are kept, the newest; a backup made before a
// deletion is never removed.
TEST_F(EndOfPeriodTest, TheTwelveNewestEndOfPeriodBackupsAreKept) {
  TradingLedger();
  const fs::path backups = fx_.dir() / "BACKUP";
  std::vector<std::string> old;
  for (int month = 1; month <= 12; ++month) {
    char name[40];
    std::snprintf(name, sizeof name, "2025-%02d-01-090000-end-of-period", month);
    old.push_back(name);
  }
  old.push_back("2025-12-01-090000-end-of-period-2");  // two the same second
  old.push_back("2020-01-01-090000-delete-ledger");
  for (const std::string& name : old) {
    fs::create_directories(backups / name);
    std::ofstream(backups / name / "SYSTEM.DBF") << "an old copy";
  }
  Run("Y{Enter}Y{Enter}");
  std::set<std::string> kept;
  for (const auto& e : fs::directory_iterator(backups)) kept.insert(e.path().filename().string());
  EXPECT_EQ(kept.size(), 13u);
  EXPECT_FALSE(kept.count("2025-01-01-090000-end-of-period"));
  EXPECT_FALSE(kept.count("2025-02-01-090000-end-of-period"));
  EXPECT_TRUE(kept.count("2025-03-01-090000-end-of-period"));
  EXPECT_TRUE(kept.count("2025-12-01-090000-end-of-period-2"));
  EXPECT_TRUE(kept.count("2020-01-01-090000-delete-ledger"));
}

// A file size limit below the largest table's size: its copy fails part
// way, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    saved_signal_ = std::signal(SIGXFSZ, SIG_IGN);  // EFBIG, not the end of the test
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*saved_signal_)(int) = nullptr;
};

// No backup, no end of period: one line, which says why in full, and
// nothing changed.
TEST_F(EndOfPeriodTest, ABackupThatCannotBeMadeStopsIt) {
  struct Case {
    const char* name;
    bool folder_blocked;  // else a table cannot be copied whole
    const char* message;  // a regular expression
  };
  const Case cases[] = {
      {"folder blocked", true,
       "Backup failed, not closed: DOS error: BACKUP: cannot make the folder"},
      {"table cut short", false,
       "Backup failed, not closed: DOS error: [A-Z0-9]+\\.DBF: cannot write: File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(fx_.dir() / "BACKUP");
    TradingLedger();
    if (c.folder_blocked)
      std::ofstream(fx_.dir() / "BACKUP") << "a file where the folder should be";
    uintmax_t largest = 0;
    for (const auto& e : fs::directory_iterator(fx_.dir())) {
      if (e.is_regular_file()) largest = std::max(largest, e.file_size());
    }
    const auto before = fx_.Snapshot();
    {
      const FileSizeLimit limit(c.folder_blocked ? RLIM_INFINITY : largest - 1);
      Run("Y{Enter}Y{Enter}");
    }
    EXPECT_TRUE(std::regex_match(fx_.Message(), std::regex(c.message))) << fx_.Message();
    EXPECT_EQ(fx_.Snapshot(), before);
    EXPECT_EQ(fx_.System().SYSUPDATE, Date::FromYmd(2025, 12, 31));
  }
}

// A cause too long beside the fixed words loses the kind of error first, so
// that the file and the cause stay whole (the disk that was full is named);
// only a cause too long even then is cut at its end.
TEST(BackupFailedLine, KeepsTheFileAndTheCauseWhole) {
  const std::pair<const char*, const char*> cases[] = {
      {"DOS error: BACKUP: cannot make the folder",
       "Backup failed, not closed: DOS error: BACKUP: cannot make the folder"},
      {"DOS error: BRC001.DBF: cannot write: No space left on device",
       "Backup failed, not closed: BRC001.DBF: cannot write: No space left on device"},
      {"Database error: ACC001.DBF: the table's header is damaged beyond what can be read",
       "Backup failed, not closed: ACC001.DBF: the table's header is damaged beyond wha"},
  };
  for (const auto& [message, line] : cases) {
    EXPECT_EQ(BackupFailedLine(message), line) << message;
    EXPECT_LE(BackupFailedLine(message).size(), 79u);
  }
}

TEST_F(EndOfPeriodTest, TheWarningAndBothQuestionsComeBeforeAnyChange) {
  TradingLedger();
  const auto before = fx_.Snapshot();
  fx_.Keys("Y{Enter}");
  EXPECT_FALSE(fx_.RunScreen([this] { ENDPERP(s()); }));
  EXPECT_EQ(fx_.Text(3, 28, 24), "END-OF-PERIOD PROCESSING");
  EXPECT_EQ(fx_.Text(10, 20, 41), "Warning Once the End-of-Period processing");
  EXPECT_EQ(fx_.Text(15, 20, 24), "             Processing.");
  EXPECT_EQ(fx_.Text(21, 2, 21), "Are you sure? (Y/N)  ");
  EXPECT_EQ(fx_.Snapshot(), before);
}

TEST_F(EndOfPeriodTest, AnyAnswerButTwoYesesChangesNothing) {
  TradingLedger();
  const auto before = fx_.Snapshot();
  for (const char* keys : {"N{Enter}", "{Esc}", "Y{Enter}N{Enter}", "Y{Enter}{Esc}"}) {
    Run(keys);
    EXPECT_EQ(fx_.Snapshot(), before) << keys;
  }
}

TEST_F(EndOfPeriodTest, UnpostedBatchesStopItBeforeAnyQuestion) {
  TradingLedger();
  fx_.Batch(1, "J", true, true);
  fx_.Batch(2, "D", true);  // closed, not posted
  const auto before = fx_.Snapshot();
  Run("");
  EXPECT_EQ(fx_.Message(), "Cannot Continue as there are unposted batches");
  EXPECT_EQ(fx_.Snapshot(), before);
}

TEST_F(EndOfPeriodTest, ASessionDateInTheOpenOrAClosedPeriodIsRefused) {
  NextPeriodDate(1);
  Run("");
  EXPECT_EQ(fx_.Message(), "Cannot Close until date is in next period");

  // Period 1 closed, period 2 open, the session date back in period 1.
  {
    Table system = fx_.Open(s().files.SYSFILE);
    LocateSystemRecord(system, s().PROJID);
    system.SetDate("SYSUPDATE", Date::FromYmd(2026, 1, 31));
    system.SetDate("SYSLPDATE", Date::FromYmd(2026, 2, 28));
  }
  Run("");
  EXPECT_EQ(fx_.Message(), "End-of-period processing has been done already");
  EXPECT_EQ(fx_.Count(s().files.ABLFILE), 0);
}

TEST_F(EndOfPeriodTest, AnOpenPeriodBeforeTheCalendarIsASystemDateError) {
  {
    Table system = fx_.Open(s().files.SYSFILE);
    LocateSystemRecord(system, s().PROJID);
    system.SetDate("SYSUPDATE", Date::FromYmd(2025, 11, 30));
    system.SetDate("SYSLPDATE", Date::FromYmd(2025, 12, 31));  // period 0
  }
  const auto before = fx_.Snapshot();
  Run("Y{Enter}Y{Enter}");
  EXPECT_EQ(fx_.Message(), "SYSTEM DATE ERROR #1 Call your rep.");
  EXPECT_EQ(fx_.Snapshot(), before);
}

TEST_F(EndOfPeriodTest, SuppliersAgeByOnePeriod) {
  fx_.Supplier("S1", {M("10"), M("20"), M("30"), M("40"), M("50")});
  Run("Y{Enter}Y{Enter}");
  Table suppliers = fx_.Open(s().files.SUPFILE);
  const char* want[] = {"0", "10", "20", "30", "90"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(suppliers.Cents("SUPAMTOS" + std::to_string(i)), M(want[i])) << i;
  }
}

TEST_F(EndOfPeriodTest, BankTotalsAreRecomputedFromTheItemsNotPresented) {
  fx_.Bank(1, "Main account", "BANK0101", M("-999.00"), M("999.00"));  // stale totals
  fx_.Bank(2, "Second account", "BANK0102");
  fx_.Item(s().files.BRCFILE, 1, "  1001", M("-100.00"), false);
  fx_.Item(s().files.BRCFILE, 1, "  1002", M("-50.00"), false);
  fx_.Item(s().files.BRCFILE, 1, "  1003", M("-70.00"), true);
  fx_.Item(s().files.BRBFILE, 1, "DD1", M("-30.00"), false);
  fx_.Item(s().files.BRCFILE, 2, "  5001", M("-5.00"), false);
  fx_.Item(s().files.BRDFILE, 1, "DEP1", M("200.00"), false);
  fx_.Item(s().files.BRDFILE, 1, "DEP2", M("300.00"), true);
  Run("Y{Enter}Y{Enter}");
  EXPECT_EQ(fx_.BankTotals(1), std::make_pair(M("-180.00"), M("200.00")));
  EXPECT_EQ(fx_.BankTotals(2), std::make_pair(M("-5.00"), Money()));
}

TEST_F(EndOfPeriodTest, TwoPeriodsBehindTakeTwoRuns) {
  TradingLedger();
  NextPeriodDate(3);
  Run("Y{Enter}Y{Enter}");
  EXPECT_EQ(fx_.System().SYSLPDATE, Date::FromYmd(2026, 2, 28));
  fx_.Account("SALE0103", "R", M("-1.00"));  // and its counterpart, say, in the bank
  {
    Table chart = fx_.Open(s().files.ACCFILE, true);
    ASSERT_TRUE(chart.Seek(std::string_view("BANK0101")));
    chart.SetMoney("ACCBAL", M("421.00"));
  }
  Run("Y{Enter}Y{Enter}");
  EXPECT_EQ(fx_.System().SYSUPDATE, Date::FromYmd(2026, 2, 28));
  EXPECT_EQ(fx_.System().SYSLPDATE, Date::FromYmd(2026, 3, 31));
  const auto rows = PeriodBalances();
  EXPECT_EQ(rows.at("----P&LA/1"), M("-420.00"));
  EXPECT_EQ(rows.at("----P&LA/2"), M("-421.00"));
  EXPECT_EQ(rows.at("SALE0103/2"), M("-1.00"));
  EXPECT_EQ(rows.count("SALE0103/1"), 0u);
  Run("");
  EXPECT_EQ(fx_.Message(), "Cannot Close until date is in next period");
}

}  // namespace
}  // namespace kav
