// What the fuzz targets share: a private scratch folder removed at exit, and
// a small sound table with an index, always the same records, for the
// targets that damage the files beside a table rather than the table itself.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/storage/data_dir.h"
#include "platform/values/date.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"

namespace kav::fuzz {

namespace internal {
// A plain array, so that it outlives every static object and can still be
// removed at exit.
inline char g_work_dir[4096];
inline void RemoveWorkDir() {
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(g_work_dir), ec);
}
}  // namespace internal

// The scratch folder of this process, made on first use.
inline const std::filesystem::path& WorkDir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kav-fuzz-XXXXXX").string();
    if (pattern.size() >= sizeof internal::g_work_dir || !::mkdtemp(pattern.data())) std::abort();
    std::memcpy(internal::g_work_dir, pattern.c_str(), pattern.size() + 1);
    std::atexit(internal::RemoveWorkDir);
    return std::filesystem::path(pattern);
  }();
  return dir;
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The key of the sample table's index file, SAMPLE.IDX.
inline constexpr std::string_view kSampleKey = "upper(name)+str(amt,9,2)";

// Makes SAMPLE.DBF in `dir`: a character, a numeric, a date and a logical
// field, 40 records with repeated names, two of them deleted, indexed on
// kSampleKey. The records are the same on every call, so an index built by
// one call fits the table of the next.
inline void WriteSampleTable(const DataDir& dir) {
  Table t = Table::Create(dir, "SAMPLE",
                          {{"NAME", FieldType::kChar, 10, 0},
                           {"AMT", FieldType::kNumeric, 9, 2},
                           {"DAY", FieldType::kDate, 8, 0},
                           {"FLAG", FieldType::kLogical, 1, 0}});
  static const char* const kNames[] = {"kettle", "Anvil", "", "zebra", "Anvil", "mid", "\xFF"};
  for (int i = 0; i < 40; ++i) {
    t.AppendBlank();
    t.SetStr("NAME", kNames[(i * 5) % 7]);
    t.SetMoney("AMT", Money::FromCents((i % 9 - 4) * 12345));
    if (i % 3) t.SetDate("DAY", Date::FromYmd(1990 + i % 7, 1 + i % 12, 1 + i % 28));
    t.SetBool("FLAG", i % 2 == 0);
    if (i == 7 || i == 31) t.Delete();
  }
  t.IndexOn(kSampleKey, "SAMPLE");
}

}  // namespace kav::fuzz
