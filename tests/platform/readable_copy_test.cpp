// The readable copy made a piece at a time: whatever the pieces, and wherever
// a control string, a line end, a struck-over row or a form feed falls
// across their edges, it is the copy the whole job read at once makes.
#include "platform/printing/readable_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/printing/printer.h"
#include "table_fixture.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

// A job of at least `size` bytes drawn from what reports send: text, blanks,
// code page 437's lines, line ends, bare carriage returns, form feeds, control
// strings of which one begins another, and escapes that begin none.
std::string GeneratedJob(uint32_t seed, size_t size) {
  static const std::vector<std::string> kPieces = {
      "\x1B" "E", "\x1B" "EX", "\x1B[K", "\x1B", "\x1B\x1B" "E", "\r\n", "\r", "\n", "\f",
      "\r\x1B[K\n", " ", "    ", "\xB3", "\xC4\xC4\xC4", "1002", "TRIAL BALANCE", "E", "X"};
  std::mt19937 random(seed);
  std::string job;
  while (job.size() < size) job += kPieces[random() % kPieces.size()];
  return job;
}

std::string InPieces(const std::string& job, const std::vector<std::string>& controls,
                     const std::vector<size_t>& sizes) {
  std::ostringstream out;
  ReadableCopyWriter copy(controls, out);
  size_t at = 0;
  for (size_t i = 0; at < job.size(); ++i) {
    const size_t n = sizes[i % sizes.size()];
    copy.Add(std::string_view(job).substr(at, n));
    at += n;
  }
  copy.Finish();
  return out.str();
}

TEST(ReadableCopyWriter, PiecesOfAnySizeMakeTheCopyOfTheWholeJob) {
  struct Case {
    uint32_t seed;
    size_t size;
    std::vector<std::string> controls;
  };
  const Case cases[] = {
      {1, 5000, {"\x1B" "E", "\x1B" "EX", "\x1B[K"}},
      {2, 5000, {"\x1B[K", "\x1B" "E"}},
      {3, 5000, {"\x1B" "EX", "", "\x1B\x1B" "E"}},
      {4, 5000, {"\r\x1B[K\n", "\x1B"}},  // one beginning with a carriage return
      {5, 5000, {}},
      {6, 20000, {"\x1B" "E", "\x1B" "EX", "\x1B[K"}},
  };
  const std::vector<std::vector<size_t>> piece_sizes = {
      {1}, {2}, {3}, {4}, {5}, {7}, {64}, {1000}, {1, 5, 2, 9, 3}, {4, 1, 1}};
  for (const Case& c : cases) {
    const std::string job = GeneratedJob(c.seed, c.size);
    const std::string whole = ReadableCopy(job, c.controls);
    for (const std::vector<size_t>& sizes : piece_sizes) {
      EXPECT_EQ(InPieces(job, c.controls, sizes), whole)
          << "seed " << c.seed << ", pieces of " << sizes.front();
    }
  }
}

TEST(ReadableCopyWriter, AControlStringCutAtTheEndOfTheJobIsKeptAsText) {
  EXPECT_EQ(InPieces("ab\x1B" "E", {"\x1B" "EX"}, {1}), "ab\x1B" "E");
  EXPECT_EQ(InPieces("ab\r", {"\x1B" "EX"}, {2}), "ab");
}

class ReadableCopyFileTest : public testing::TempDirTest {
 protected:
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

// A job several times the spool's chunk, sent through the printer, with the
// thing each case names starting `back` bytes before the end of the first
// chunk (or of the second): its readable copy is the whole job's.
TEST_F(ReadableCopyFileTest, AJobLargerThanTheChunkReadsAsTheWholeJob) {
  const std::vector<std::string> controls = {"\x1B" "E", "\x1B" "EX", "\x1B[K"};
  struct Case {
    const char* name;
    size_t boundary;  // 1 or 2: which chunk's end
    size_t back;
    std::string bytes;
  };
  const Case cases[] = {
      {"the longer control string", 1, 1, "\x1B" "EXafter"},
      {"the longer control string", 1, 2, "\x1B" "EXafter"},
      {"the longer control string", 1, 3, "\x1B" "EXafter"},
      {"the shorter one that begins it", 1, 1, "\x1B" "Eafter"},
      {"the shorter one that begins it", 1, 2, "\x1B" "Eafter"},
      {"an escape that begins none", 1, 1, "\x1B" "Zafter"},
      {"a control string between return and line feed", 1, 1, "\r\x1B[K\nafter"},
      {"a control string between return and line feed", 1, 2, "\r\x1B[K\nafter"},
      {"a line end", 1, 1, "\r\nafter"},
      {"a row struck over", 1, 1, "\r   1002\r\n"},
      {"a row struck over with a control string", 1, 1, "\r\x1B" "E  \xB3\r\n"},
      {"a form feed", 1, 1, "\fafter"},
      {"a form feed after a return", 1, 1, "\r\fafter"},
      {"a form feed on the boundary", 1, 0, "\fafter"},
      {"the longer control string", 2, 2, "\x1B" "EXafter"},
      {"a row struck over", 2, 1, "\r   1002\r\n"},
  };
  std::string row = "\x1B" "E 1 First National Bank";
  row += std::string(60, ' ') + "\xC4\xC4\xB3 1,250.00\r\n";
  for (const Case& c : cases) {
    Printer printer(root() / "PRINTOUT");
    printer.BeginJob(controls);
    std::string job;
    const size_t at = c.boundary * kReadableCopyChunk - c.back;
    while (job.size() + row.size() <= at) job += row;
    job += std::string(at - job.size(), 'x');
    job += c.bytes;
    while (job.size() < 3 * kReadableCopyChunk) job += row;
    printer.Write(job);
    ASSERT_TRUE(printer.EndJob());
    ASSERT_EQ(Read(printer.last_job()), job);
    fs::path txt = printer.last_job();
    txt.replace_extension(".TXT");
    EXPECT_EQ(Read(txt), ReadableCopy(job, controls)) << c.name << ", " << c.back << " back";
  }
}

TEST_F(ReadableCopyFileTest, AGeneratedJobReadInSmallChunksReadsAsTheWholeJob) {
  const std::vector<std::string> controls = {"\x1B" "E", "\x1B" "EX", "\x1B[K"};
  const std::string job = GeneratedJob(7, 200000);
  std::ofstream(root() / "JOB.PRN", std::ios::binary) << job;
  for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{4096}, kReadableCopyChunk}) {
    ASSERT_TRUE(WriteReadableCopy(root() / "JOB.PRN", root() / "JOB.TXT", controls, chunk));
    EXPECT_EQ(Read(root() / "JOB.TXT"), ReadableCopy(job, controls)) << "chunk " << chunk;
  }
}

TEST_F(ReadableCopyFileTest, AJobThatCannotBeReadOrWrittenIsAFailure) {
  EXPECT_FALSE(WriteReadableCopy(root() / "NONE.PRN", root() / "NONE.TXT", {}));
  std::ofstream(root() / "JOB.PRN", std::ios::binary) << "TRIAL BALANCE\f";
  EXPECT_FALSE(WriteReadableCopy(root() / "JOB.PRN", root() / "NO" / "JOB.TXT", {}));
  EXPECT_FALSE(WriteReadableCopy(root() / "JOB.PRN", "/dev/full", {}));
}

}  // namespace
}  // namespace kav
