// Damage done on purpose to the table files of a data directory, as other
// programs and copies made by hand leave it, and the bytes of every file, so
// that a test can prove a refused change left each one as it was.
// Header-only so that the tests of every layer can use it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/write_sweep.h"

namespace kav {

// Every file under `dir` with its bytes; the work table of an entry screen
// (TEMPTRN) and the print spool are left out.
inline std::map<std::string, std::string> FileBytes(const std::filesystem::path& dir) {
  testing::WriteSweep files;
  files.root = dir;
  files.ignore = [](const std::string& rel) {
    return rel.rfind("TEMPTRN", 0) == 0 || rel.rfind("PRINTOUT", 0) == 0;
  };
  return testing::ReadDirImage(files);
}

// The files whose bytes differ from `before`, or that came or went.
inline std::vector<std::string> ChangedFiles(const std::filesystem::path& dir,
                                             const std::map<std::string, std::string>& before) {
  return testing::ChangedFiles(before, FileBytes(dir));
}

namespace damage_detail {

inline std::filesystem::path TableFile(const std::filesystem::path& dir, std::string_view name) {
  return dir / (std::string(name) + ".DBF");
}

inline uint32_t Le(const std::string& bytes, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes.at(at + i));
  return v;
}

inline std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("no file " + file.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void Write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace damage_detail

// The record count held in the header of table `name` (".DBF") under `dir`.
inline uint32_t HeaderCount(const std::filesystem::path& dir, std::string_view name) {
  return damage_detail::Le(damage_detail::Read(damage_detail::TableFile(dir, name)), 4, 4);
}

// Writes `count` as the record count in the header of table `name`: below the
// records the file holds it hides the last ones, above it claims records the
// file lacks. Nothing else of the file changes.
inline void SetHeaderCount(const std::filesystem::path& dir, std::string_view name,
                           uint32_t count) {
  const std::filesystem::path file = damage_detail::TableFile(dir, name);
  std::string bytes = damage_detail::Read(file);
  for (int i = 0; i < 4; ++i) bytes.at(4 + i) = static_cast<char>((count >> (8 * i)) & 0xFF);
  damage_detail::Write(file, bytes);
}

// Overwrites field `field` of record `recno` (from 1) of table `name` with
// `text`, blank-padded or cut to the field's width: "***********" in an
// amount is what an old overflow left behind.
inline void SetFieldBytes(const std::filesystem::path& dir, std::string_view name, uint32_t recno,
                          std::string_view field, std::string_view text) {
  using damage_detail::Le;
  const std::filesystem::path file = damage_detail::TableFile(dir, name);
  std::string bytes = damage_detail::Read(file);
  const uint32_t header = Le(bytes, 8, 2);
  const uint32_t record = Le(bytes, 10, 2);
  uint32_t offset = 1;  // after the deletion flag
  for (size_t at = 32; at + 32 <= header && bytes[at] != '\x0D'; at += 32) {
    const std::string found(bytes.c_str() + at);  // the name ends at its NUL
    const uint32_t width = static_cast<uint8_t>(bytes[at + 16]);
    if (found == field) {
      std::string value(text.substr(0, width));
      value.resize(width, ' ');
      bytes.replace(header + (recno - 1) * record + offset, width, value);
      damage_detail::Write(file, bytes);
      return;
    }
    offset += width;
  }
  throw std::runtime_error("no field " + std::string(field) + " in " + file.string());
}

}  // namespace kav
