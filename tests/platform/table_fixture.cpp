/*
 * Gives each table test a directory of its own, made by SetUp and removed by TearDown, with
 * helpers that read and write whole files beneath it. RawDbf::Bytes builds a DBF image without
 * going through the table layer, so a header can disagree with the records that follow it.
 */
#include "table_fixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace kav::testing {

namespace fs = std::filesystem;

void TempDirTest::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "kav-table-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
}

void TempDirTest::TearDown() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

// A file that cannot be opened reads as an empty string, with no failure reported.
std::string TempDirTest::ReadFile(const std::string& name) const {
  std::ifstream in(root_ / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void TempDirTest::WriteFile(const std::string& name, const std::string& bytes) const {
  // A file the test meant to lay down and could not would leave the test
  // checking nothing about it, so the failure fails the test.
  const std::filesystem::path path = root_ / name;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing flushes the buffer, so a write that fails only then still shows in the check below.
  out.close();
  if (!out) ADD_FAILURE() << "cannot write the test's file " << name;
}

// The widths add up to 88, so a record with its deletion flag takes 89 bytes.
Layout TransactionLayout() {
  return {
      {"TRNLEDGER", FieldType::kChar, 2, 0}, {"TRNBATCHID", FieldType::kNumeric, 5, 0},
      {"TRNTYPE", FieldType::kChar, 1, 0},   {"TRNDATE", FieldType::kDate, 8, 0},
      {"TRNREF", FieldType::kChar, 6, 0},    {"TRNBANK", FieldType::kNumeric, 2, 0},
      {"TRNNARR1", FieldType::kChar, 25, 0}, {"TRNNARR2", FieldType::kChar, 20, 0},
      {"TRNACC", FieldType::kChar, 8, 0},    {"TRNAMT", FieldType::kNumeric, 11, 2},
  };
}

namespace {

// Low byte first: 353 in two bytes becomes 61 01 in hex. The bytes must already exist in s.
void Put(std::string& s, size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string RawDbf::Bytes() const {
  int64_t reclen = 1;
  for (const RawField& f : fields) reclen += f.width;
  const int64_t hlen = 32 + 32 * static_cast<int64_t>(fields.size()) + (terminator ? 1 : 0);
  std::string out(static_cast<size_t>(32), '\0');
  out[0] = static_cast<char>(version);
  out[1] = 126;
  out[2] = 1;
  out[3] = 1;
  // Only a negative value asks for the computed one, so a test can state a count of 0.
  Put(out, 4, static_cast<uint64_t>(count >= 0 ? count : static_cast<int64_t>(records.size())), 4);
  Put(out, 8, static_cast<uint64_t>(header_length >= 0 ? header_length : hlen), 2);
  Put(out, 10, static_cast<uint64_t>(record_length >= 0 ? record_length : reclen), 2);
  for (const RawField& f : fields) {
    std::string d(32, '\0');
    d.replace(0, std::min<size_t>(11, f.name.size()), f.name.substr(0, 11));
    d[11] = f.type;
    d[16] = static_cast<char>(f.width);
    d[17] = static_cast<char>(f.decimals);
    out += d;
  }
  if (terminator) out += '\x0D';
  for (const std::string& r : records) out += r;
  if (end_mark) out += '\x1A';
  return out;
}

}  // namespace kav::testing
