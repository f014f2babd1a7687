// A damaged chart index never stops the chart screens: junk, a file cut
// short or no file at all, and menu A and menu C still open, add their
// records and leave ACC001.IDX sound, built again on its key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/index_file.h"
#include "support/chart.h"
#include "support/ledger_fixture.h"

namespace kav {
namespace {

class DamagedIndexTest : public ::testing::TestWithParam<const char*> {
 protected:
  DamagedIndexTest() {
    // A heading and an account already there, so that an index that lost
    // them would show.
    PutChart(s(), {{"200000  ", "Costs", "E", "C"}, {"20000001", "Rent", "E", "C"}});
  }
  Session& s() { return fx_.s(); }
  std::filesystem::path IndexPath() const { return fx_.dir() / "ACC001.IDX"; }
  std::string IndexBytes() const {
    std::ifstream in(IndexPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void WriteIndex(const std::string& bytes) const {
    std::ofstream(IndexPath(), std::ios::binary | std::ios::trunc) << bytes;
  }

  LedgerFixture fx_;
};

TEST_P(DamagedIndexTest, MenusAAndCWorkAndLeaveTheIndexSound) {
  const std::string damage = GetParam();
  const std::string good = IndexBytes();
  ASSERT_GT(good.size(), 64u);
  if (damage == "junk") WriteIndex(std::string(good.size(), '\x7f'));
  if (damage == "truncated") WriteIndex(good.substr(0, 20));
  if (damage == "missing") std::filesystem::remove(IndexPath());

  // A: a new heading; C: an account beneath it, and the old one enquired.
  fx_.Keys("A" "A100000{Enter}Sales{Enter}a{Enter}" "Q");
  fx_.Keys("C" "A1000{Enter}00{Enter}01{Enter}Film sales{Enter}r{Enter}{Enter}"
           "E2000{Enter}00{Enter}01{Enter}");
  fx_.Keys("Q" "Q");
  MainMenu(s());
  EXPECT_EQ(fx_.console().pending(), 0u);

  // Read with a directory that knows no keys: the file must serve as it is.
  const std::string after = IndexBytes();
  EXPECT_EQ(IndexKeyText(after), "accnumber");
  Table chart = Table::Open(DataDir(fx_.dir()), s().files.ACCFILE, {s().files.ACCFILE});
  std::vector<std::string> codes;
  for (; !chart.Eof(); chart.Skip()) codes.push_back(chart.Str("ACCNUMBER"));
  EXPECT_EQ(codes, (std::vector<std::string>{"100000  ", "10000001", "200000  ", "20000001"}));
  for (const std::string& code : codes) {
    EXPECT_TRUE(chart.Seek(code)) << code;
    EXPECT_EQ(chart.Str("ACCNUMBER"), code);
  }
  EXPECT_EQ(IndexBytes(), after);  // not rebuilt again: it matched its table
}

INSTANTIATE_TEST_SUITE_P(ChartIndex, DamagedIndexTest,
                         ::testing::Values("junk", "truncated", "missing"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace kav
