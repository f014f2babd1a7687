// kav-report on damaged period balances: the balance sheet reads its
// appropriation from ABL001, so a count that hides records there refuses
// the run by name with status 1 and nothing printed, as a damaged chart
// does; the profit and loss statement, which never reads that table, still
// prints.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/kav_report.h"
#include "demo/demo_ledger.h"
#include "ledger/delivered.h"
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

class BalanceSheetDamageTest : public ::testing::Test {
 protected:
  BalanceSheetDamageTest() {
    std::string pattern = (fs::temp_directory_path() / "kav-report-abl-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    dir_ = pattern;
  }
  ~BalanceSheetDamageTest() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path dir_;
};

TEST_F(BalanceSheetDamageTest, HiddenPeriodBalancesRefuseTheBalanceSheetByName) {
  ASSERT_TRUE(LayDownDataDirectory(dir_).ok);
  DemoOptions o;
  o.manager_password = std::string(kManager);
  o.today = kToday;
  ASSERT_TRUE(MakeDemoLedger(DataDir(dir_), o).ok);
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
