// The printer's row-and-column model and its spool files.
#include "platform/printing/printer.h"
#include "platform/printing/readable_copy.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kav {
namespace {

namespace fs = std::filesystem;

class PrinterTest : public ::testing::Test {
 protected:
  PrinterTest() {
    std::string pattern = (fs::temp_directory_path() / "kav-printer-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    spool_ = root_ / "PRINTOUT";
  }
  ~PrinterTest() override { fs::remove_all(root_); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The bytes of one job run by `body`.
  template <typename F>
  std::string Job(F body, std::vector<std::string> controls = {}) {
    Printer printer(spool_);
    printer.BeginJob(std::move(controls));
    body(printer);
    printer.EndJob();
    return printer.last_job().empty() ? "" : Read(printer.last_job());
  }

  fs::path root_;
  fs::path spool_;
};

TEST_F(PrinterTest, RowsDownAreCarriageReturnLineFeedAndColumnsBlanks) {
  EXPECT_EQ(Job([](Printer& p) { p.Say(2, 3, "AB"); }), "\r\n\r\n   AB");
  EXPECT_EQ(Job([](Printer& p) {
              p.Say(0, 0, "x");
              p.Say(0, 5, "y");
              p.Say(1, 2, "z");
            }),
            "x    y\r\n  z");
}

// The start of a running job is kept for a reader that wants its heading
// before the job ends (the XLSX of a report), discarded or not: the same
// bytes the job's file begins with, at most kJobHeadBytes, begun afresh with
// each job, which jobs_begun tells apart.
TEST_F(PrinterTest, TheStartOfTheRunningJobIsKeptDiscardedOrNot) {
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard);
    Printer p(spool_);
    p.set_discard(discard);
    EXPECT_EQ(p.jobs_begun(), 0);
    p.BeginJob({"\x1b" "E"});
    p.Say(0, 0, "\x1b" "ETITLE");
    p.Say(2, 4, "range");
    EXPECT_EQ(p.job_head(), "\x1b" "ETITLE\r\n\r\n    range");
    EXPECT_EQ(p.jobs_begun(), 1);
    for (int row = 3; row < 2000; ++row) p.Say(row, 0, "a line of the report");
    EXPECT_EQ(p.job_head().size(), Printer::kJobHeadBytes);
    EXPECT_EQ(p.row(), 1999);
    EXPECT_EQ(p.col(), 20);
    p.EndJob();
    if (!discard) {
      EXPECT_EQ(Read(p.last_job()).substr(0, Printer::kJobHeadBytes), p.job_head());
    }
    p.BeginJob();
    EXPECT_EQ(p.job_head(), "");
    EXPECT_EQ(p.jobs_begun(), 2);
  }
}

TEST_F(PrinterTest, GoingUpSendsAFormFeedFirst) {
  std::string crlf10, crlf5;
  for (int i = 0; i < 10; ++i) crlf10 += "\r\n";
  for (int i = 0; i < 5; ++i) crlf5 += "\r\n";
  EXPECT_EQ(Job([](Printer& p) {
              p.Say(10, 0, "a");
              p.Say(5, 0, "b");
            }),
            crlf10 + "a\f" + crlf5 + "b");
}

TEST_F(PrinterTest, AColumnToTheLeftIsACarriageReturnAndBlanks) {
  Printer printer(spool_);
  printer.BeginJob();
  printer.Say(0, 20, "x");
  printer.Say(0, 3, "y");
  EXPECT_EQ(printer.col(), 4);
  printer.EndJob();
  EXPECT_EQ(Read(printer.last_job()), std::string(20, ' ') + "x\r   y");
}

TEST_F(PrinterTest, ControlStringsCountAsColumns) {
  const std::string bold =
      "\x1B"
      "E";
  const std::string bytes = Job([&](Printer& p) {
    p.Say(0, 0, bold + "AB");  // four bytes: the printer is at column 4
    p.Say(0, 10, "C");
  });
  EXPECT_EQ(bytes, bold + "AB" + std::string(6, ' ') + "C");
}

TEST_F(PrinterTest, TheMarginIsAddedToEveryColumnAndEjectStartsAPage) {
  Printer printer(spool_);
  printer.set_margin(4);
  printer.BeginJob();
  printer.Say(0, 0, "a");
  printer.Say(1, 2, "b");
  printer.Eject();
  EXPECT_EQ(printer.row(), 0);
  EXPECT_EQ(printer.col(), 0);
  printer.Say(0, 0, "c");
  printer.EndJob();
  EXPECT_EQ(Read(printer.last_job()), "    a\r\n      b\f    c");
}

TEST_F(PrinterTest, EachJobIsOneNumberedFileWithAReadableCopy) {
  Printer printer(spool_);
  printer.BeginJob(
      {"\x1B"
       "E",
       "\x1B"
       "F",
       "\x0F"});
  printer.Say(0, 0,
              "\x1B"
              "ETOTAL\x1B"
              "F \x9C"
              "5");
  printer.Eject();
  printer.Write("\x0Fsmall");
  printer.EndJob();
  EXPECT_EQ(printer.last_job(), spool_ / "KAV00001.PRN");
  EXPECT_EQ(Read(spool_ / "KAV00001.PRN"),
            "\x1B"
            "ETOTAL\x1B"
            "F \x9C"
            "5\f\x0Fsmall");
  EXPECT_EQ(Read(spool_ / "KAV00001.TXT"), "TOTAL £5\fsmall");

  printer.BeginJob();
  printer.Say(0, 0, "second");
  printer.EndJob();
  EXPECT_EQ(printer.last_job(), spool_ / "KAV00002.PRN");
}

TEST_F(PrinterTest, AJobThatSentNothingLeavesNoFile) {
  Printer printer(spool_);
  printer.BeginJob();
  printer.EndJob();
  EXPECT_TRUE(printer.last_job().empty());
  EXPECT_FALSE(fs::exists(spool_ / "KAV00001.PRN"));
}

TEST_F(PrinterTest, ReadyWhenTheSpoolFolderCanBeWritten) {
  EXPECT_TRUE(Printer(spool_).Ready());
  EXPECT_TRUE(fs::is_directory(spool_));
  const fs::path blocked = root_ / "BLOCKED";
  std::ofstream(blocked) << "a file where the folder should be";
  EXPECT_FALSE(Printer(blocked).Ready());
}

// The kernel's own "no space left on device", from /dev/full standing in for
// the probe file: the spool says the disk is full, not that no printer is there.
TEST_F(PrinterTest, AFullDiskIsToldApartFromAMissingPrinter) {
  ASSERT_EQ(Printer(spool_).Status(), SpoolStatus::kReady);
  fs::create_symlink("/dev/full", spool_ / Printer::kReadyProbe);
  EXPECT_EQ(Printer(spool_).Status(), SpoolStatus::kDiskFull);
  std::ofstream(root_ / "BLOCKED") << "a file where the folder should be";
  EXPECT_EQ(Printer(root_ / "BLOCKED").Status(), SpoolStatus::kCannotWrite);
}

TEST(ReadableCopy, LongerControlStringsGoFirstAndLineEndsStay) {
  EXPECT_EQ(ReadableCopy("\x1B"
                         "E1\x1B"
                         "EX2\r\n\f",
                         {"\x1B"
                          "E",
                          "\x1B"
                          "EX",
                          ""}),
            "12\r\n\f");
}

// A report that returns the head to the start of a row and prints further
// along it (the unused-cheque runs beside their bank) must read as one row.
TEST(ReadableCopy, ABareCarriageReturnStrikesOverTheRow) {
  EXPECT_EQ(ReadableCopy(" 1 Main\r       1002   1250\r\n"
                         "x\ry\f  a\r b\r",
                         {}),
            " 1 Main1002   1250\r\n"
            "y\f ba");
}

// The copy is made in one pass: a control string taken out between a
// carriage return and its line feed leaves them one line end, and a struck
// row keeps code page 437's characters.
TEST(ReadableCopy, AControlStringBetweenReturnAndLineFeedLeavesOneLineEnd) {
  EXPECT_EQ(ReadableCopy("ab\r\x1B[K\ncd\r\x1B[K  \xB3\r\n", {"\x1B[K"}),
            "ab\r\ncd\u2502\r\n");
}

TEST_F(PrinterTest, TheReadableCopyOfAStruckOverRowIsThatRowOnPaper) {
  Printer printer(spool_);
  printer.BeginJob({"\x1B[R"});
  printer.Say(9, 0, "\x1B[R 1 First National");
  printer.Say(9, 0, " ");
  printer.Say(9, 31, "  1002");
  printer.EndJob();
  const std::string txt = Read(spool_ / "KAV00001.TXT");
  // The control string takes no place on paper; the run stands at column 33.
  EXPECT_EQ(txt.substr(txt.rfind('\n') + 1), " 1 First National" + std::string(16, ' ') + "1002");
}

}  // namespace
}  // namespace kav
