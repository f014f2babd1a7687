// An open DBF table with its index files: navigation, fields, changes, and the
// bulk operations (copy, append from, sum). Records marked deleted are hidden
// from every read, search and scan unless ShowDeleted(true).
//
// Every failure the ledger procedures do not test for throws KavError
// (platform/values/error.h): missing or damaged files, unknown fields, a value too
// wide for its numeric field (refused before anything is written).
//
// THIS HEADER IS THE CONTRACT the rest of the system is written against. The
// private part and the implementation belong to the table layer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/data_dir.h"
#include "platform/storage/field.h"
#include "platform/values/date.h"
#include "platform/values/money.h"

namespace kav {

class Table;
using RecordPredicate = std::function<bool(const Table&)>;

// Lines of a text import that could not be stored, with the reason.
struct ImportProblem {
  int line = 0;
  std::string reason;
};
struct ImportReport {
  int appended = 0;
  std::vector<ImportProblem> problems;
};

class Table {
 public:
  // Creates the table `name` (".DBF" added) in `dir` from a field list,
  // replacing any table of that name, and opens it (empty).
  static Table Create(const DataDir& dir, std::string_view name, const Layout& fields);
  // Creates `name` with the structure of `source`; with `with_records` it also
  // copies the visible records of `source` in its controlling order.
  static Table CreateFrom(const DataDir& dir, std::string_view name, Table& source,
                          bool with_records);
  // Opens `name` and the index files named (".IDX" added; the first controls
  // the order; an empty list reads in record order). The pointer goes to the
  // first visible record. An index that does not match the table is rebuilt;
  // one whose key `dir` knows (DataDir::KnownIndexKey) is built from that key
  // when its file is missing, unreadable or on another key as well.
  static Table Open(const DataDir& dir, std::string_view name,
                    const std::vector<std::string>& index_files = {});

  Table(Table&&) noexcept;
  Table& operator=(Table&&) noexcept;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  ~Table();  // closes the table and its indexes

  const std::string& name() const;  // the name as opened, upper case, no extension
  const Layout& fields() const;
  // Position of the field (case-insensitive), or -1 when the table has none.
  int FieldIndex(std::string_view field) const;
  bool HasField(std::string_view field) const { return FieldIndex(field) >= 0; }

  // Navigation. Eof is true after a failed seek or locate, after skipping past
  // the last visible record, and on an empty table; Bof after skipping before
  // the first.
  void GoTop();
  void GoBottom();
  void Goto(uint32_t recno);  // any record number 1..RecCount, deleted or not
  void Skip(int n = 1);
  bool Eof() const;
  bool Bof() const;
  uint32_t RecNo() const;     // RecCount()+1 at end of file
  uint32_t RecCount() const;  // every record, deleted ones included, until Pack

  // Prefix search on the controlling index ("10" finds key "1000"); a number
  // or a date is converted as the key expression converts it. Not found: Eof.
  // Without an index: a sequential search on the first field of the key.
  bool Seek(std::string_view key);
  bool Seek(double key);
  bool Seek(Date key);
  // The first visible record whose key, a number, is `key` or the next one
  // above it on the controlling index (as SET SOFTSEEK ON); Eof when there
  // is none. Throws KavError(kIndex) without a numeric controlling index.
  bool SeekAtOrAfter(double key);
  // From the top: the first visible record meeting `cond` / the next one.
  bool Locate(RecordPredicate cond);
  bool Continue();
  void SetFilter(RecordPredicate cond);  // nullptr removes the filter
  void ShowDeleted(bool show);           // around a text import only

  // Fields of the current record. Character values come padded to the width,
  // in code page 437. Reading at Eof gives the empty value of the field.
  std::string Str(std::string_view field) const;
  Money Cents(std::string_view field) const;  // N fields, exact
  int64_t Int(std::string_view field) const;  // N fields without decimals
  double Num(std::string_view field) const;
  Date DateOf(std::string_view field) const;
  bool Bool(std::string_view field) const;
  bool IsDeleted() const;

  // Changes of the current record; every open index follows. Text longer
  // than its field is cut; a number too wide for its field throws before
  // anything is written.
  void SetStr(std::string_view field, std::string_view value);
  void SetMoney(std::string_view field, Money value);
  void SetInt(std::string_view field, int64_t value);
  void SetNum(std::string_view field, double value);
  void SetDate(std::string_view field, Date value);
  void SetBool(std::string_view field, bool value);

  // Whether SetMoney would store `value` in the N field `field`: false when
  // it is too wide, so that a caller can refuse in its own words first.
  bool Fits(std::string_view field, Money value) const;

  void AppendBlank();  // a record of empty fields, made current
  void Delete();       // marks the current record
  void Recall();       // unmarks it
  // Marks every visible record meeting `cond` (all when nullptr).
  int DeleteFor(RecordPredicate cond);
  // Replace with a scope: runs `change` on every visible record meeting
  // `cond` (all when nullptr), each made current in turn. The records are
  // chosen before the first change, so a change of the controlling key
  // neither skips nor repeats one. Returns how many; the position is kept.
  int ReplaceFor(RecordPredicate cond, const std::function<void(Table&)>& change);
  void Pack();  // removes marked records for good, renumbers, rebuilds indexes
  void Zap();   // removes every record

  // Builds the index file `file` (".IDX") on `key_expr` over the visible
  // records and makes it the controlling index.
  void IndexOn(std::string_view key_expr, std::string_view file);
  // Makes the n-th open index controlling (1-based); 0 is record order.
  void SetOrder(int n);
  // The key expression of the controlling index as it was given ("" in
  // record order), as INDEXKEY(0).
  std::string ControllingKey() const;

  // A new table `name` with these fields holding the visible records meeting
  // `cond`, in controlling order. Returns the number of records copied.
  int CopyTo(const DataDir& dir, std::string_view name, RecordPredicate cond = nullptr);
  // The same from the current record on, in controlling order, for as long
  // as `while_cond` holds (COPY TO ... REST WHILE ... FOR): after a Seek on
  // an index, only the records the index reaches are read. The position is
  // kept.
  int CopyWhile(const DataDir& dir, std::string_view name, RecordPredicate while_cond,
                RecordPredicate cond = nullptr);
  // Appends the visible records of `source` meeting `cond`, fields matched by
  // name (fields the other table lacks stay empty).
  int AppendFrom(Table& source, RecordPredicate cond = nullptr);
  // Appends one record per line of a comma-separated text file (text in
  // double quotes, "" inside quotes is a quote). Values fill the fields in
  // order; extra values are ignored, missing fields stay empty. A line that
  // cannot be stored (broken quote, a number that is not a number, a line past
  // the length limit) is reported and not appended.
  ImportReport AppendFromText(const std::filesystem::path& file);
  // Sum of an N field over the visible records meeting `cond`, exact.
  Money Sum(std::string_view field, RecordPredicate cond = nullptr);

  // Writes everything to disk and syncs it. Changes are otherwise written at
  // the layer's flush points: when the last handle of the table closes, by
  // FlushAllTables, by a Transaction, and whenever more than a megabyte is
  // pending.
  void Flush();

  // Damage found when the table was opened (a record count that disagrees
  // with the file size, a torn last record, bad deletion flags), one line
  // each. A table with damage is read as it is and refuses every change with
  // KavError until Repair. Empty for a sound table.
  const std::vector<std::string>& Problems() const;
  // Whether some index named when the table was opened had a file that did
  // not match the table (stale, damaged, missing) and was rebuilt.
  bool IndexRebuiltAtOpen() const;
  // Problems() followed by every record whose bytes do not read as their
  // fields declare (a number of asterisks, an invalid date), one line each
  // (at most 1000).
  std::vector<std::string> CheckRecords() const;
  // Rewrites a damaged table so that it opens sound: the record count is set
  // to the records the file holds (a torn last record is kept, padded with
  // blanks) and bad deletion flags become live records. Returns what was
  // done, one line each; nothing for a sound table. Throws KavError for a
  // file that is not a valid table.
  static std::vector<std::string> Repair(const DataDir& dir, std::string_view name);

  struct Impl;

 private:
  explicit Table(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// While one lives, each table opened that lists damage (Table::Problems) is
// handed to it as it opens, so that a screen reading many tables, some of
// them deep in its work, can tell of a damaged one without naming them all.
// Watches nest: the newest alone is told; its end brings back the one before.
class DamageWatch {
 public:
  explicit DamageWatch(std::function<void(const Table&)> seen);
  ~DamageWatch();
  DamageWatch(const DamageWatch&) = delete;
  DamageWatch& operator=(const DamageWatch&) = delete;

 private:
  friend class Table;
  std::function<void(const Table&)> seen_;
  DamageWatch* outer_;
};

// Writes the pending changes of every open table and index of the program,
// each folder's as one journaled change (Transaction::CommitPendingChanges),
// so that a power cut while they are written leaves no table half-written.
// Meant for the moments the program waits for the user, so that what is on
// screen is also on disk. Throws KavError when a write fails, or with an
// error that an earlier close could not report.
void FlushAllTables();

}  // namespace kav
