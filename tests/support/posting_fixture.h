// The entry fixture for the tests of posting and end of period from their
// screens: the ledger records of ledger_records.h (typed chart records,
// batches counted in SYSUNPOST, history lines, banks, items, suppliers and
// their readers), and the readable copy of the last printed report.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/entry_fixture.h"

namespace kav {

class PostingFixture : public EntryFixture {
 public:
  // The readable copy of the last print job; empty when nothing was printed.
  std::string LastReport() {
    std::filesystem::path job = s().printer.last_job();
    if (job.empty()) return "";
    job.replace_extension(".TXT");
    std::ifstream in(job, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

}  // namespace kav
