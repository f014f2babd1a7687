// kav-report on the demo ledger: every page of the account scan and of the
// statements within the page length; and on damaged period balances, the
// balance sheet, which reads its appropriation from ABL001, refused by name
// with status 1 and nothing printed, as a damaged chart is, while the profit
// and loss statement, which never reads that table, still prints.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/kav_report.h"
#include "demo/demo_ledger.h"
#include "ledger/delivered.h"
#include "platform/storage/dbf_table.h"
#include "shell/session.h"
#include "support/damaged_files.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

const Date kToday = Date::FromYmd(2026, 12, 22);
constexpr std::string_view kManager = "KAVREPT7";

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

Outcome RunCli(const std::vector<std::string>& args) {
  std::istringstream in(std::string(kManager) + "\n");
  std::ostringstream out, err;
  KavReportIo io{in,
                 out,
                 err,
                 std::make_unique<FixedClock>(kToday, std::string("10:30:00")),
                 [] { return std::optional<std::string>(); },
                 {}};
  Outcome o;
  o.status = RunKavReport(args, io);
  o.out = out.str();
  o.err = err.str();
  return o;
}

// A demo ledger of its own for each test.
class DemoPagesTest : public ::testing::Test {
 protected:
  DemoPagesTest() {
    std::string pattern = (fs::temp_directory_path() / "kav-report-pages-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    dir_ = pattern;
  }
  ~DemoPagesTest() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void SetUp() override {
    ASSERT_TRUE(LayDownDataDirectory(dir_).ok);
    DemoOptions o;
    o.manager_password = std::string(kManager);
    o.today = kToday;
    ASSERT_TRUE(MakeDemoLedger(DataDir(dir_), o).ok);
  }

  fs::path dir_;
};

// The rows of each page of a printout: its lines up to each form feed.
std::vector<int> PageRows(const std::string& printout) {
  std::vector<int> pages(1, 0);
  for (size_t i = 0; i < printout.size(); ++i) {
    if (printout[i] == '\f') {
      ++pages.back();  // the row the form feed ends
      pages.push_back(0);
    } else if (printout.compare(i, 2, "\r\n") == 0) {
      ++pages.back();
      ++i;
    }
  }
  if (pages.back() == 0) pages.pop_back();
  return pages;
}

TEST_F(DemoPagesTest, EveryPageOfTheScanAndTheStatementsFitsThePageLength) {
  const Table settings = Table::Open(DataDir(dir_), "ENVIRON");
  const int page_length = static_cast<int>(settings.Int("ENVPAGE"));
  ASSERT_GT(page_length, 0);
  for (const char* report : {"account-scan", "profit-loss", "balance-sheet"}) {
    for (const bool paged : {false, true}) {
      SCOPED_TRACE(std::string(report) + (paged ? " paged" : ""));
      std::vector<std::string> args = {dir_.string(), report, "--password-stdin"};
      if (paged) args.push_back("--paged");
      const Outcome o = RunCli(args);
      ASSERT_EQ(o.status, 0) << o.err;
      const std::vector<int> pages = PageRows(o.out);
      ASSERT_FALSE(pages.empty());
      for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_LE(pages[i], page_length) << "page " << i + 1;
      }
    }
  }
}

TEST_F(DemoPagesTest, HiddenPeriodBalancesRefuseTheBalanceSheetByName) {
  const Outcome sound = RunCli({dir_.string(), "balance-sheet", "--password-stdin"});
  ASSERT_EQ(sound.status, 0) << sound.err;

  const uint32_t count = HeaderCount(dir_, "ABL001");
  ASSERT_GT(count, 0u);
  SetHeaderCount(dir_, "ABL001", count - 1);
  const auto before = FileBytes(dir_);
  const Outcome sheet = RunCli({dir_.string(), "balance-sheet", "--password-stdin"});
  EXPECT_EQ(sheet.status, 1);
  EXPECT_EQ(sheet.err,
            "kav-report: ABL001.DBF is damaged: 1 records beyond the count - use Repair\n");
  EXPECT_EQ(sheet.out, "");

  const Outcome profit = RunCli({dir_.string(), "profit-loss", "--password-stdin"});
  EXPECT_EQ(profit.status, 0) << profit.err;
  EXPECT_NE(profit.out.find("PROFIT AND LOSS"), std::string::npos);
  EXPECT_TRUE(ChangedFiles(dir_, before).empty());
}

}  // namespace
}  // namespace kav
