// Feeds arbitrary bytes to the recovery of a rollback journal found in a data
// directory beside a sound table and its index. Recovery must refuse with
// KavError, keeping the journal, or roll back and remove it; it must never
// change a file outside the directory; and the table must open afterwards or
// refuse with KavError. Nothing may crash, hang or read out of bounds.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"
#include "platform/storage/transaction.h"

namespace {

namespace fs = std::filesystem;
using kav::fuzz::WorkDir;

constexpr std::string_view kOutside = "a file beside the ledger, not in it";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path ledger = WorkDir() / "LEDGER";
  const fs::path outside = WorkDir() / "OUTSIDE.TXT";
  std::error_code ec;
  fs::remove_all(ledger, ec);
  fs::create_directories(ledger);
  kav::fuzz::WriteSampleTable(kav::DataDir(ledger));
  kav::fuzz::WriteBytes(outside, kOutside);
  kav::fuzz::WriteBytes(ledger / kav::kJournalFileName,
                        std::string_view(reinterpret_cast<const char*>(data), size));

  bool recovered = false;
  try {
    kav::RecoverJournal(ledger);
    recovered = true;
  } catch (const kav::KavError&) {
  }
  if (recovered && fs::exists(ledger / kav::kJournalFileName)) std::abort();
  if (ReadAll(outside) != kOutside) std::abort();
  try {
    kav::DataDir dir(ledger);
    kav::Table t = kav::Table::Open(dir, "SAMPLE", {"SAMPLE"});
    for (t.GoTop(); !t.Eof(); t.Skip()) (void)t.Str("NAME");
  } catch (const kav::KavError&) {
  }
  return 0;
}
