// Feeds arbitrary bytes to the index layer as the index file of a sound
// table. Opening it must refuse with KavError or give an index that agrees,
// record for record and seek for seek, with one built afresh on the key the
// file names: an index file is never trusted against its table. Nothing may
// crash, hang or read out of bounds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"

namespace {

using kav::fuzz::WorkDir;

// The visible records in the order of the controlling index, then where a
// few searches land (0: end of file, -1: refused).
std::vector<int64_t> Answers(kav::Table& t) {
  std::vector<int64_t> out;
  for (t.GoTop(); !t.Eof(); t.Skip()) out.push_back(t.RecNo());
  t.GoBottom();
  for (int i = 0; i < 3 && !t.Bof(); ++i) {
    out.push_back(t.RecNo());
    t.Skip(-1);
  }
  for (std::string_view probe : {"", "A", "ANVIL", "K", "MID", "Z", "\xFF", "KETTLE       -4"}) {
    try {
      out.push_back(t.Seek(probe) ? t.RecNo() : 0);
    } catch (const kav::KavError&) {
      out.push_back(-1);
    }
  }
  return out;
}

// The key expression an index file names (docs/index_format.md), or "" when
// the bytes are too short to hold one.
std::string KeyOf(std::string_view bytes) {
  if (bytes.size() < 16) return "";
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i)
    length |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[12 + i])) << (8 * i);
  if (bytes.size() - 16 < length) return "";
  return std::string(bytes.substr(16, length));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const kav::DataDir dir = [] {
    kav::DataDir d(WorkDir());
    kav::fuzz::WriteSampleTable(d);
    return d;
  }();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kav::fuzz::WriteBytes(WorkDir() / "FUZZ.IDX", bytes);
  std::vector<int64_t> opened;
  try {
    kav::Table t = kav::Table::Open(dir, "SAMPLE", {"FUZZ"});
    opened = Answers(t);
  } catch (const kav::KavError&) {
    return 0;  // refused: the table stays usable without it
  }
  // It opened, so its key was read and compiled against the table.
  const std::string key = KeyOf(bytes);
  if (key.empty()) std::abort();
  kav::Table t = kav::Table::Open(dir, "SAMPLE");
  try {
    t.IndexOn(key, "FRESH");
  } catch (const kav::KavError&) {
    std::abort();  // the key the opened index used does not build
  }
  if (Answers(t) != opened) std::abort();  // the file was trusted and is wrong
  return 0;
}
