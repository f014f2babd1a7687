// One ledger table as the SQL mirror reads it: a private copy of the DBF
// file, made while the readers' lock is held, with its structure checked,
// the fields of a record by name, and the fingerprints that tell a later run
// which records changed. Records are read from the copy a chunk at a time,
// so that mirroring a long history holds one chunk of it, not the table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/dbf_reader.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/date.h"
#include "platform/values/money.h"

namespace kav {

// A ledger table that cannot be read, or a record that cannot be copied:
// its one line, naming the table.
class LedgerTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SqlTableBytes {
 public:
  // Records per fingerprinted chunk: a change re-copies the chunks it
  // touched, an append only the chunks past the old end.
  static constexpr uint32_t kChunkRecords = 4096;

  // Copies `file` into the folder `copies` (a private work folder that
  // outlives the table) and reads its structure and fingerprints from the
  // copy. Throws LedgerTableError with one line when it is missing,
  // unreadable, not a table, or damaged (its damage named), and the table
  // layer's KavError when the copy cannot be made. Without `for_records`
  // the copy's name is removed at once and only its open file remains; with
  // it, the copy stays named for OpenRecords.
  static SqlTableBytes Read(const std::filesystem::path& file, const std::filesystem::path& copies,
                            bool for_records = false);

  // Code page 437 text as UTF-8, a NUL (which no SQL text may hold) as a
  // blank.
  static std::string Utf8(std::string_view cp437);

  const std::string& name() const { return name_; }  // "TRN001"
  uint32_t count() const { return structure_.record_count; }
  bool Deleted(uint32_t recno) const { return *Record(recno) == '*'; }

  // Field index by name (case-insensitive), -1 when the table has none;
  // the readers below give the empty value for -1.
  int Field(std::string_view name) const { return structure_.layout.Find(name); }
  // The tables the ledger reads through typed records (the chart, batches,
  // banks and reconciliation items) are opened through the table layer as
  // well, so that the mirror reads their records as the program does: from
  // the private copy, since the records are read while the mirror is
  // written, after the readers' lock was let go, when kav may have changed
  // the ledger's file. Throws KavError when it cannot be opened.
  void OpenRecords();
  // That table at record `recno`, for a typed record's Read.
  const Table& At(uint32_t recno) const;

  // Character field without its trailing blanks, as UTF-8.
  std::string Text(uint32_t recno, int field) const;
  // The same with the leading blanks taken off too.
  std::string Trimmed(uint32_t recno, int field) const;
  // Character field exactly as stored (code page 437, padded).
  std::string Raw(uint32_t recno, int field) const;
  // Numeric fields; a field that is not a number throws LedgerTableError
  // with the record named.
  Money Cents(uint32_t recno, int field) const;
  int64_t Int(uint32_t recno, int field) const;
  Date DateOf(uint32_t recno, int field) const;
  bool Bool(uint32_t recno, int field) const;

  // The hash of the field descriptors: a table restructured is copied whole.
  uint64_t layout_hash() const { return layout_hash_; }
  // The hash of the whole file's records (the header's count and date left
  // out), and of each chunk of kChunkRecords records.
  uint64_t records_hash() const { return records_hash_; }
  const std::vector<uint64_t>& chunk_hashes() const { return chunks_; }
  uint64_t size() const { return size_; }
  int64_t mtime_ns() const { return mtime_ns_; }

 private:
  // Record `recno`, from the chunk of kChunkRecords records that holds it,
  // read from the copy when it is not the chunk held; valid until a record
  // of another chunk is asked for.
  const char* Record(uint32_t recno) const;
  // Reads `n` bytes of the copy at `at`, all of them, or throws
  // LedgerTableError.
  void ReadCopy(uint64_t at, char* to, size_t n) const;
  const char* FieldBytes(uint32_t recno, int field) const {
    return Record(recno) + structure_.layout.offset(field);
  }
  [[noreturn]] void NotANumber(uint32_t recno, int field) const;

  std::string name_;
  std::filesystem::path copies_;   // where the copy is, named while for_records
  std::shared_ptr<const int> fd_;  // the copy, open for reading
  std::unique_ptr<Table> table_;   // OpenRecords
  uint64_t size_ = 0;
  mutable std::vector<char> chunk_;   // the records of the chunk held
  mutable uint32_t chunk_first_ = 0;  // its first record; 0: none held
  DbfStructure structure_;
  uint64_t layout_hash_ = 0;
  uint64_t records_hash_ = 0;
  std::vector<uint64_t> chunks_;
  int64_t mtime_ns_ = 0;
};

}  // namespace kav
