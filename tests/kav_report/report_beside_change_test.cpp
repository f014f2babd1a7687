// kav-report beside a change of kav: a change committed while a long report
// reads the ledger gets the lock at once, and the report delivered is the
// one of the ledger after the change, whole and consistent.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "app/kav_report.h"
#include "app/startup.h"
#include "demo/demo_ledger.h"
#include "ledger/delivered.h"
#include "ledger/file_set.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/reader_lock.h"
#include "platform/storage/table_image.h"
#include "platform/storage/transaction.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

const Date kToday = Date::FromYmd(2026, 12, 22);
constexpr std::string_view kManager = "KAVREPT7";

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path MakeTempDir(const char* stem) {
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
  return pattern;
}

// The detail transactions of every line in this process, with `format`
// and the work folder `work` (empty: the run's own): the report, or the
// error line.
std::string Report(const fs::path& dir, const std::string& format, const fs::path& work = {}) {
  std::istringstream in(std::string(kManager) + "\n");
  std::ostringstream out, err;
  KavReportIo io{in,
                 out,
                 err,
                 std::make_unique<FixedClock>(kToday, "10:30:00"),
                 [] { return std::optional<std::string>(); },
                 work};
  const int status =
      RunKavReport({dir.string(), "transactions", "--format", format, "--password-stdin"}, io);
  return status == 0 ? out.str() : err.str();
}

class ReportBesideChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("kav-report-beside");
    out_ = MakeTempDir("kav-report-beside-out");
    ASSERT_TRUE(LayDownDataDirectory(dir_).ok);
    DemoOptions o;
    o.lines = 20000;
    o.manager_password = std::string(kManager);
    o.today = kToday;
    ASSERT_TRUE(MakeDemoLedger(DataDir(dir_), o).ok);
    ASSERT_TRUE(ReaderLock::MakeLockFile(dir_));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::remove_all(out_, ec);
  }

  // The report in a child process with a cache far smaller than the
  // history, so that it reads window after window for a while; its work
  // folder given, as the program's main gives one.
  pid_t StartReport(const std::string& format) {
    const pid_t child = fork();
    if (child != 0) return child;
    TableImage::SetCacheLimits(16 * 1024, 1024);
    const fs::path work = MakeTempDir("kav-report-beside-work");
    const std::string report = Report(dir_, format, work);
    std::ofstream(out_ / "out", std::ios::binary) << report;
    // What every read made went with it: nothing is left for the caller.
    std::error_code ec;
    const bool left_nothing = fs::is_empty(work, ec);
    fs::remove_all(work, ec);
    _exit(left_nothing ? 0 : 2);
  }

  // The narration of the history's first line, in one journaled change.
  void ChangeTheFirstLine(const std::string& narration) {
    const DataDir dir(dir_);
    Transaction change(dir);
    Table trn = Table::Open(dir, FALIASES(1).TRNFILE);
    trn.Goto(1);
    trn.SetStr("TRNNARR1", narration);
    change.Commit();
  }

  fs::path dir_, out_;
};

TEST_F(ReportBesideChangeTest, AChangeMadeWhileTheReportReadsIsInTheReportDelivered) {
  for (const std::string format : {"text", "csv"}) {
    SCOPED_TRACE(format);
    const std::string narration = "CHANGED BESIDE " + format;
    const std::string before = Report(dir_, format);
    ASSERT_EQ(before.find(narration), std::string::npos);
    const pid_t child = StartReport(format);
    // Until the report holds the lock: it is reading the ledger.
    while (ReaderLock::TryExclusive(dir_).held()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ChangeTheFirstLine(narration);
    // The change went through while the report was still at it: it has not
    // ended yet.
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string delivered = ReadBytes(out_ / "out");
    const std::string after = Report(dir_, format);
    // Compared whole, not shown: a report runs to hundreds of pages.
    EXPECT_TRUE(after != before);
    EXPECT_NE(after.find(narration), std::string::npos);
    EXPECT_TRUE(delivered == after) << "the report delivered is not the ledger after the change";
  }
}

}  // namespace
}  // namespace kav
