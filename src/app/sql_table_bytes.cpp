#include "app/sql_table_bytes.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "ledger/damage_notice.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/record_layout.h"
#include "platform/values/cp437.h"
#include "platform/values/error.h"
#include "platform/values/hash64.h"

namespace kav {

namespace {

std::string_view RightTrimmed(const char* bytes, int width) {
  std::string_view v(bytes, static_cast<size_t>(width));
  const size_t last = v.find_last_not_of(std::string_view(" \0", 2));
  return last == std::string_view::npos ? std::string_view() : v.substr(0, last + 1);
}

}  // namespace

std::string SqlTableBytes::Utf8(std::string_view cp437) {
  std::string out = Cp437ToUtf8(cp437);
  for (char& c : out) {
    if (c == '\0') c = ' ';
  }
  return out;
}

SqlTableBytes SqlTableBytes::Read(const std::filesystem::path& file) {
  SqlTableBytes t;
  t.name_ = file.stem().string();
  std::ifstream in(file, std::ios::binary);
  if (!in) throw LedgerTableError("cannot read " + file.filename().string());
  t.bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) throw LedgerTableError("cannot read " + file.filename().string());
  struct stat st {};
  if (stat(file.c_str(), &st) == 0) {
    t.mtime_ns_ = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  }
  if (const Refusal refused = ReadDbfStructure(t.bytes_, &t.structure_)) {
    throw LedgerTableError(file.filename().string() + " is not a valid table: " + refused.message);
  }
  if (!t.structure_.problems.empty()) {
    throw LedgerTableError(t.name_ + ".DBF is damaged: " + t.structure_.problems.front() +
                           std::string(kUseRepair));
  }
  const size_t header = t.structure_.header_length;
  t.layout_hash_ = Hash64(t.bytes_.data() + 32, header > 32 ? header - 32 : 0);
  const size_t length = t.structure_.layout.record_length();
  const uint32_t n = t.count();
  t.records_hash_ = Hash64(t.bytes_.data() + header, size_t{n} * length);
  for (uint32_t first = 1; first <= n; first += kChunkRecords) {
    const uint32_t records = std::min(kChunkRecords, n - first + 1);
    t.chunks_.push_back(Hash64(t.Record(first), size_t{records} * length));
  }
  return t;
}

void SqlTableBytes::OpenRecords() {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "kav-sql-XXXXXX").string();
  if (ec || mkdtemp(pattern.data()) == nullptr) {
    throw KavError(ErrorKind::kDos, pattern, "cannot make a folder for work files");
  }
  // Removed with the last copy of this table, the table closed first.
  std::shared_ptr<const std::filesystem::path> folder(new std::filesystem::path(pattern),
                                                      [](const std::filesystem::path* p) {
                                                        std::error_code ignored;
                                                        std::filesystem::remove_all(*p, ignored);
                                                        delete p;
                                                      });
  const std::filesystem::path file = *folder / (name_ + ".DBF");
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
  out.close();
  if (!out) throw KavError(ErrorKind::kDos, file.string(), "cannot write the work file");
  table_ = std::make_unique<Table>(Table::Open(DataDir(*folder), name_));
  copy_ = std::move(folder);
}

const Table& SqlTableBytes::At(uint32_t recno) const {
  table_->Goto(recno);
  return *table_;
}

std::string SqlTableBytes::Text(uint32_t recno, int field) const {
  if (field < 0) return {};
  return Utf8(RightTrimmed(FieldBytes(recno, field), structure_.layout.field(field).width));
}

std::string SqlTableBytes::Trimmed(uint32_t recno, int field) const {
  std::string text = Text(recno, field);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

std::string SqlTableBytes::Raw(uint32_t recno, int field) const {
  if (field < 0) return {};
  return std::string(FieldBytes(recno, field), structure_.layout.field(field).width);
}

void SqlTableBytes::NotANumber(uint32_t recno, int field) const {
  throw LedgerTableError(name_ + " record " + std::to_string(recno) + ", field " +
                         structure_.layout.field(field).name + ": not a number" +
                         std::string(kUseRepair));
}

Money SqlTableBytes::Cents(uint32_t recno, int field) const {
  if (field < 0) return Money();
  const std::optional<Decimal> d =
      ReadNumericField(FieldBytes(recno, field), structure_.layout.field(field).width);
  if (!d) NotANumber(recno, field);
  const std::optional<Money> m = d->ToMoney();
  if (!m) NotANumber(recno, field);
  return *m;
}

int64_t SqlTableBytes::Int(uint32_t recno, int field) const {
  if (field < 0) return 0;
  const std::optional<Decimal> d =
      ReadNumericField(FieldBytes(recno, field), structure_.layout.field(field).width);
  if (!d) NotANumber(recno, field);
  return d->Truncated();
}

Date SqlTableBytes::DateOf(uint32_t recno, int field) const {
  if (field < 0) return Date();
  return ReadDateField(FieldBytes(recno, field));
}

bool SqlTableBytes::Bool(uint32_t recno, int field) const {
  if (field < 0) return false;
  return ReadLogicalField(*FieldBytes(recno, field));
}

}  // namespace kav
