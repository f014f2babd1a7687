// Shared pieces of the table-layer tests: a temporary data directory per
// test, the transaction-line layout, and a writer of raw DBF bytes that can
// produce damaged files on purpose.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/data_dir.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/field.h"

namespace kav::testing {

// A fresh directory under the system's temporary folder, removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  const std::filesystem::path& root() const { return root_; }
  DataDir dir() const { return DataDir(root_); }
  std::string ReadFile(const std::string& name) const;
  // Makes the folders on the way to `name` (relative to root()); a file it
  // cannot write fails the test.
  void WriteFile(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path root_;
};

// The transaction-line layout (TRNTMPLT).
Layout TransactionLayout();

// Raw bytes of a DBF file, written field by field so that tests can break
// any part of it.
struct RawField {
  std::string name;
  char type;
  int width;
  int decimals = 0;
};
struct RawDbf {
  uint8_t version = 0x03;
  std::vector<RawField> fields;
  std::vector<std::string> records;  // each with its deletion flag
  int64_t count = -1;                // header record count; -1: records.size()
  int64_t header_length = -1;        // -1: computed
  int64_t record_length = -1;        // -1: computed
  bool terminator = true;            // 0x0D after the descriptors
  bool end_mark = true;              // 0x1A after the records

  std::string Bytes() const;
};

}  // namespace kav::testing
