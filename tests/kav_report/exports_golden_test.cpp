// The files for the accountant on a small range of a demo ledger of a fixed
// day, held to golden files under tests/kav_report/golden/: the journals of
// kav-export as written, the HTML page as written, the XLSX and the PDF by
// what other programs read out of them (openpyxl's cells and formats,
// pdftotext's text and pdfinfo's pages), not their bytes. With
// KAV_UPDATE_GOLDEN set the files are written instead, to be read by eye.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/kav_export.h"
#include "app/kav_report.h"
#include "demo/demo_ledger.h"
#include "ledger/delivered.h"
#include "platform/values/clock.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

// The suite builds one demo ledger, and each test runs an export or a report on it with a fixed
// clock, writes a file beside the ledger and hands its contents to ExpectGolden. Text formats go
// there directly; the workbook and the PDF first pass through outside programs started by Output,
// whose text is compared instead. The fixed date and time keep the results the same from one day
// to the next. The tests need python3 with openpyxl and the pdfinfo, pdffonts and pdftotext tools
// on the machine.
const Date kToday = Date::FromYmd(2026, 12, 22);
constexpr std::string_view kTime = "10:30:00";
constexpr std::string_view kManager = "KAVGOLD7";

// A file that can't be opened reads as an empty string, which ExpectGolden takes as a missing
// golden file.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What `command` writes on its standard output.
std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  // A command that can't be started gives empty text, and its exit status is not looked at. A tool
  // that is not installed therefore shows up as lines missing against the golden file.
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// The comparison goes line by line so that a failure names the line that differs. The ASSERT in it
// ends this function only; the calling test runs on.
void ExpectGolden(const std::string& name, const std::string& got) {
  const std::string path = std::string(KAV_TEST_DIR) + "/golden/" + name;
  // With the variable set the file is written and nothing is compared.
  if (std::getenv("KAV_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << got;
    return;
  }
  const std::string want = ReadBytes(path);
  ASSERT_FALSE(want.empty()) << path;
  std::istringstream g(got), w(want);
  std::string gl, wl;
  for (int line = 1; std::getline(w, wl); ++line) {
    if (!std::getline(g, gl)) gl = "<missing>";
    EXPECT_EQ(gl, wl) << name << " line " << line;
  }
  // The loop above ends with the golden file, so lines left over in the output have to be looked
  // for separately.
  EXPECT_FALSE(std::getline(g, gl)) << name << ": more lines than the golden file: " << gl;
}

class ExportsGoldenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "kav-golden-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = new fs::path(pattern);
    // The ledger has a subfolder to itself, so that the files Out names lie beside the data
    // directory and not in it; kav-report refuses an output path inside.
    ASSERT_TRUE(LayDownDataDirectory(*dir_ / "ledger").ok);
    DemoOptions o;
    o.manager_password = std::string(kManager);
    o.today = kToday;
    ASSERT_TRUE(MakeDemoLedger(DataDir(*dir_ / "ledger"), o).ok);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*dir_, ec);
    delete dir_;
  }
  static fs::path Ledger() { return *dir_ / "ledger"; }
  static fs::path Out(const std::string& name) { return *dir_ / name; }

  // Puts the data directory in front of the arguments and the password option behind them, so a
  // test gives only what is particular to it. Anything written to the error stream fails the test,
  // even when the status is 0.
  static int Export(std::vector<std::string> args) {
    std::istringstream in(std::string(kManager) + "\n");
    std::ostringstream out, err;
    KavExportIo io{in,
                   out,
                   err,
                   std::make_unique<FixedClock>(kToday, std::string(kTime)),
                   [] { return std::optional<std::string>(); },
                   {}};
    args.insert(args.begin(), Ledger().string());
    args.push_back("--password-stdin");
    const int status = RunKavExport(args, io);
    EXPECT_EQ(err.str(), "");
    return status;
  }
  // The same wrapping as Export, for kav-report.
  static int Report(std::vector<std::string> args) {
    std::istringstream in(std::string(kManager) + "\n");
    std::ostringstream out, err;
    KavReportIo io{in,
                   out,
                   err,
                   std::make_unique<FixedClock>(kToday, std::string(kTime)),
                   [] { return std::optional<std::string>(); },
                   {}};
    args.insert(args.begin(), Ledger().string());
    args.push_back("--password-stdin");
    const int status = RunKavReport(args, io);
    EXPECT_EQ(err.str(), "");
    return status;
  }

  // A pointer, so that the path is made in SetUpTestSuite and freed after the last test.
  static inline fs::path* dir_ = nullptr;
};

// A week of the ledger: its opening balances and its lines.
const std::vector<std::string> kWeek = {"--start", "2026-11-02", "--finish", "2026-11-08"};

TEST_F(ExportsGoldenTest, TheJournalsOfAWeek) {
  // The format name serves three times: as the option, as the extension of the output and as that
  // of the golden file.
  for (const std::string format : {"ledger", "beancount", "journal-csv"}) {
    SCOPED_TRACE(format);
    const fs::path out = Out("week." + format);
    std::vector<std::string> args = {"--format", format, "--out", out.string()};
    args.insert(args.end(), kWeek.begin(), kWeek.end());
    ASSERT_EQ(Export(args), 0);
    ExpectGolden("week." + format, ReadBytes(out));
  }
}

// The assets of the trial balance: a sheet, a page and a web page.
const std::vector<std::string> kAssets = {"trial-balance", "--from", "1000-00-00", "--to",
                                          "1999-99-99"};

TEST_F(ExportsGoldenTest, TheTrialBalanceOfTheAssetsAsHtml) {
  std::vector<std::string> args = kAssets;
  args.insert(args.end(), {"--format", "html", "--out", Out("assets.html").string()});
  ASSERT_EQ(Report(args), 0);
  ExpectGolden("assets.html", ReadBytes(Out("assets.html")));
}

TEST_F(ExportsGoldenTest, TheTrialBalanceOfTheAssetsAsXlsxReadByOpenpyxl) {
  std::vector<std::string> args = kAssets;
  args.insert(args.end(), {"--format", "xlsx", "--out", Out("assets.xlsx").string()});
  ASSERT_EQ(Report(args), 0);
  // Prints for each sheet its title, frozen panes and the rounded widths of columns A to E, then
  // for each row the filled cells with their value, type and number format. The path is put into
  // the shell command unquoted, so it must hold no blanks.
  const std::string cells = Output(
      "/usr/bin/python3 -c 'import openpyxl, sys\n"
      "book = openpyxl.load_workbook(sys.argv[1])\n"
      "for s in book.worksheets:\n"
      "    print(s.title, s.freeze_panes, [round(s.column_dimensions[c].width) for c in "
      "\"ABCDE\"])\n"
      "    for row in s.iter_rows():\n"
      "        print([(c.value, c.data_type, c.number_format) for c in row if c.value is not "
      "None])\n"
      "' " +
      Out("assets.xlsx").string());
  ExpectGolden("assets.xlsx.txt", cells);
}

TEST_F(ExportsGoldenTest, TheTrialBalanceOfTheAssetsAsPdfReadByPdftotext) {
  std::vector<std::string> args = kAssets;
  args.insert(args.end(), {"--format", "pdf", "--out", Out("assets.pdf").string()});
  ASSERT_EQ(Report(args), 0);
  const std::string pdf = Out("assets.pdf").string();
  // Only the number of pages and the page size are kept, since pdfinfo also prints things such as
  // the creation date.
  const std::string info = Output("pdfinfo " + pdf + " | grep -E '^(Pages|Page size):'");
  // tail drops the two heading lines of the table, and cut keeps the first 36 characters of each
  // row, where the font name stands.
  const std::string fonts = Output("pdffonts " + pdf + " | tail -n +3 | cut -c1-36");
  // The layout option keeps the columns of the page in place in the text, so a shifted amount
  // shows as a difference.
  const std::string text = Output("pdftotext -layout " + pdf + " -");
  ExpectGolden("assets.pdf.txt", info + fonts + text);
}

}  // namespace
}  // namespace kav
