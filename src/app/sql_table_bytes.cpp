/*
 * Copies a ledger table into a work folder and serves its records and fields from that copy,
 * whatever happens to the original later. Read copies, checks the structure and takes the
 * fingerprints in one pass over the records. Afterwards the field readers go through FieldBytes to
 * Record, which holds one chunk in a buffer that even const calls replace, so an object must not
 * be shared between threads without a lock. Record numbers run from 1 to count() and are not
 * checked here. At works only after OpenRecords, which in turn needs a table read with
 * for_records.
 */
#include "app/sql_table_bytes.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "ledger/damage_notice.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/file_clone.h"
#include "platform/storage/record_layout.h"
#include "platform/values/cp437.h"
#include "platform/values/error.h"
#include "platform/values/hash64.h"

namespace kav {

namespace {

// The result points into `bytes`, nothing is copied. The set of characters is given with its
// length 2 because a plain literal would end at its NUL.
std::string_view RightTrimmed(const char* bytes, int width) {
  std::string_view v(bytes, static_cast<size_t>(width));
  const size_t last = v.find_last_not_of(std::string_view(" \0", 2));
  return last == std::string_view::npos ? std::string_view() : v.substr(0, last + 1);
}

}  // namespace

std::string SqlTableBytes::Utf8(std::string_view cp437) {
  std::string out = Cp437ToUtf8(cp437);
  for (char& c : out) {
    // No multi-byte UTF-8 sequence holds a zero byte, so replacing single bytes cannot split a
    // character.
    if (c == '\0') c = ' ';
  }
  return out;
}

SqlTableBytes SqlTableBytes::Read(const std::filesystem::path& file,
                                  const std::filesystem::path& copies, bool for_records) {
  SqlTableBytes t;
  t.name_ = file.stem().string();
  const std::string shown = file.filename().string();
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) throw LedgerTableError("cannot read " + shown);
  // Taken before the copy: a write in between would pair an older time with newer records, never a
  // newer time with older ones.
  t.mtime_ns_ = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  const std::filesystem::path copy = copies / (t.name_ + ".DBF");
  CloneFile(file, copy);
  const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw LedgerTableError("cannot read the copy of " + shown);
  t.fd_ = std::shared_ptr<const int>(new int(fd), [](const int* f) {
    ::close(*f);
    delete f;
  });
  std::error_code ec;
  // Asked for by name, so it has to come before the copy's name is removed.
  t.size_ = std::filesystem::file_size(copy, ec);
  if (ec) throw LedgerTableError("cannot read the copy of " + shown);
  if (for_records) {
    t.copies_ = copies;
  } else {
    std::filesystem::remove(copy, ec);  // the open file stays
  }

  const DbfSource source{t.size_, [&t](uint64_t at, char* to, size_t n) { t.ReadCopy(at, to, n); }};
  if (const Refusal refused = ReadDbfStructure(source, &t.structure_)) {
    throw LedgerTableError(shown + " is not a valid table: " + refused.message);
  }
  if (!t.structure_.problems.empty()) {
    throw LedgerTableError(t.name_ + ".DBF is damaged: " + t.structure_.problems.front() +
                           std::string(kUseRepair));
  }
  const size_t header = t.structure_.header_length;
  std::vector<char> head(header);
  t.ReadCopy(0, head.data(), header);
  // The first 32 bytes hold the date and record count, which an append changes; they are skipped
  // so that only a change of layout changes this hash.
  t.layout_hash_ = Hash64(head.data() + 32, header > 32 ? header - 32 : 0);
  // The whole file's records and each chunk's, hashed as the chunks are
  // read: the same figures as one hash of all the records would give.
  const size_t length = t.structure_.layout.record_length();
  const uint32_t n = t.count();
  Hash64Stream all;
  // With 10000 records the chunks start at 1, 4097 and 8193, the last holding 1808. An empty table
  // gets no chunk hashes.
  for (uint32_t first = 1; first <= n; first += kChunkRecords) {
    const uint32_t records = std::min(kChunkRecords, n - first + 1);
    const char* bytes = t.Record(first);
    t.chunks_.push_back(Hash64(bytes, size_t{records} * length));
    all.Add(bytes, size_t{records} * length);
  }
  t.records_hash_ = all.Value();
  return t;
}

void SqlTableBytes::ReadCopy(uint64_t at, char* to, size_t n) const {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(*fd_, to + done, n - done, static_cast<off_t>(at + done));
    // An interrupted read is tried again. A read of 0 bytes means the copy ends too early and must
    // throw, or the loop would never finish.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw LedgerTableError("cannot read the copy of " + name_ + ".DBF");
    done += static_cast<size_t>(got);
  }
}

const char* SqlTableBytes::Record(uint32_t recno) const {
  const size_t length = structure_.layout.record_length();
  // Record 5000 gives 4999 / 4096 = 1, so its chunk starts at 4097 and the record stands at index
  // 903 in it.
  const uint32_t first = (recno - 1) / kChunkRecords * kChunkRecords + 1;
  if (first != chunk_first_) {
    const uint32_t records = std::min(kChunkRecords, count() - first + 1);
    chunk_.resize(size_t{records} * length);
    // Marks the buffer as holding nothing until the read succeeds; otherwise a read that throws
    // would leave half-filled bytes passing for the old chunk.
    chunk_first_ = 0;
    ReadCopy(structure_.header_length + uint64_t{first - 1} * length, chunk_.data(), chunk_.size());
    chunk_first_ = first;
  }
  return chunk_.data() + size_t{recno - first} * length;
}

void SqlTableBytes::OpenRecords() {
  if (copies_.empty()) throw KavError(ErrorKind::kDos, name_, "the copy was not kept named");
  table_ = std::make_unique<Table>(Table::Open(DataDir(copies_), name_));
}

const Table& SqlTableBytes::At(uint32_t recno) const {
  // Every call moves the same table, so the reference returned shows `recno` only until the next
  // call.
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
  // A number that does not fit Money ends with the same message as one that cannot be parsed.
  // NotANumber never returns, so neither optional is read while empty.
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
