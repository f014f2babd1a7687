// Printed pages as the paper shows them, for the tests of the banking
// reports: the readable copy of a print job turned into rows, every job of
// the spool in the order printed, and golden copies kept under golden/.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/values/text.h"
#include "shell/session.h"
#include "support/bank_records.h"

namespace kav {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The readable copy of a print job as the paper shows it: one string per
// printed row, a bare carriage return striking over the row from its start
// (a blank leaves what is there), and each form feed as the row "[form feed]".
inline std::vector<std::string> Paper(const std::string& text) {
  std::vector<std::string> rows(1);
  size_t col = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.emplace_back();
      col = 0;
      ++i;
    } else if (c == '\r') {
      col = 0;
    } else if (c == '\f') {
      rows.back() += "[form feed]";
      rows.emplace_back();
      col = 0;
    } else {
      std::string& row = rows.back();
      if (row.size() <= col) row.resize(col + 1, ' ');
      if (c != ' ') row[col] = c;
      ++col;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  for (std::string& row : rows) row.resize(TrimRight(row).size());
  return rows;
}

// The rows of every print job in the spool, one job after the other.
inline std::vector<std::string> AllPrinted(const Session& s) {
  std::vector<std::filesystem::path> jobs;
  const std::filesystem::path spool = s.dir.root() / "PRINTOUT";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(spool, ec)) {
    if (e.path().extension() == ".TXT") jobs.push_back(e.path());
  }
  std::sort(jobs.begin(), jobs.end());
  std::vector<std::string> rows;
  for (const auto& job : jobs) {
    for (std::string& row : Paper(ReadFile(job))) rows.push_back(std::move(row));
  }
  return rows;
}

// The golden copy `name` of tests/banking/golden, one string per row.
inline std::vector<std::string> Golden(const std::string& name) {
  const std::string text = ReadFile(std::string(KAV_TEST_DIR) + "/golden/" + name);
  std::vector<std::string> rows;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    rows.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return rows;
}

// Compares printed rows with the golden copy row by row.
inline void ExpectRows(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  std::string printed;
  for (const std::string& row : got) printed += row + "\n";
  ASSERT_FALSE(want.empty()) << "no golden copy; printed:\n" << printed;
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    EXPECT_EQ(i < got.size() ? got[i] : "<missing>", i < want.size() ? want[i] : "<missing>")
        << "row " << i;
  }
}

}  // namespace kav
