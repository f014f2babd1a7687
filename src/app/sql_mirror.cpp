/*
 * Brings an SQL mirror of the ledger tables up to date inside one transaction, rewriting as little
 * as it can. ReadLedgerSnapshot first reads the ledger files; UpdateMirror then checks that the
 * database is empty or a mirror, creates the tables or reads the fingerprints of the last run, and
 * copies table by table. Differences are narrowed in steps: whole table, chunk of records, single
 * record. The new fingerprints are committed together with the rows they describe, because the
 * next run decides from them what it may skip.
 */
#include "app/sql_mirror.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "app/sql_schema.h"
#include "platform/values/hash64.h"

namespace kav {
namespace fs = std::filesystem;

namespace {

// Padded to 16 digits, so that hashes can be joined without separators and cut apart again. Text
// also holds the full unsigned range, which the signed whole number of SqlValue does not.
std::string Hex(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, v);
  return text;
}

std::string ChunkText(const std::vector<uint64_t>& chunks) {
  std::string text;
  text.reserve(chunks.size() * 16);
  for (uint64_t c : chunks) text += Hex(c);
  return text;
}

// The reverse of ChunkText: 48 characters give three hashes. A remainder shorter than 16 is
// dropped, and an empty text gives no hashes, so that every chunk then counts as changed.
std::vector<uint64_t> ChunksOf(const std::string& text) {
  std::vector<uint64_t> chunks;
  for (size_t i = 0; i + 16 <= text.size(); i += 16) {
    chunks.push_back(std::strtoull(text.substr(i, 16).c_str(), nullptr, 16));
  }
  return chunks;
}

// What the mirror recorded of a ledger table at its last run.
struct Recorded {
  // Both hashes are kept as Hex text and compared with the Hex of the present ones.
  std::string layout_hash;
  std::string records_hash;
  int64_t records = 0;
  // The position is the meaning: entry i covers the records from i * kChunkRecords + 1.
  std::vector<uint64_t> chunks;
};

std::vector<std::string> ColumnNames(const MirrorTable& t) {
  std::vector<std::string> names;
  for (const SqlColumn& c : t.columns) names.emplace_back(c.name);
  return names;
}

// CopyChanged indexes the rows it reads with this result, so a table that has a record column must
// list it among its columns.
int RecordColumnIndex(const MirrorTable& t) {
  for (size_t i = 0; i < t.columns.size(); ++i) {
    if (t.columns[i].name == t.record_column) return static_cast<int>(i);
  }
  return -1;
}

// Rolls back on destruction unless Commit has succeeded, so an exception anywhere in a run leaves
// the mirror as it was.
class Transaction {
 public:
  explicit Transaction(SqlConnection& db) : db_(db) {
    // IMMEDIATE takes SQLite's write lock at once, so a competing writer is met here and not
    // halfway through the copying. If this throws, the destructor does not run and no ROLLBACK is
    // sent.
    db_.Execute(db_.dialect() == SqlDialect::kSqlite ? "BEGIN IMMEDIATE" : "BEGIN");
  }
  ~Transaction() {
    if (open_) {
      // An exception leaving a destructor would end the program, above all while another one is
      // already on its way.
      try {
        db_.Execute("ROLLBACK");
      } catch (const SqlError&) {
        // The connection is gone; the server rolls the transaction back.
      }
    }
  }
  void Commit() {
    db_.Execute("COMMIT");
    // Set after COMMIT has returned, so a failed commit is still followed by a rollback.
    open_ = false;
  }

 private:
  SqlConnection& db_;
  bool open_ = true;
};

// One run of the mirror. It keeps references to the connection, the snapshot and the run, which
// must outlive it, and it gathers its results in members, so an object serves for a single call of
// Run.
class MirrorUpdate {
 public:
  MirrorUpdate(SqlConnection& db, const LedgerSnapshot& snapshot, const MirrorRun& run)
      : db_(db), snapshot_(snapshot), run_(run), dialect_(db.dialect()) {}

  MirrorResult Run() {
    // Opened before anything else: both databases also roll back created and dropped tables, so a
    // failed rebuild keeps the old mirror.
    Transaction tx(db_);
    if (dialect_ == SqlDialect::kPostgres) {
      // One run at a time on a mirror; readers go on reading the state last
      // committed.
      // (The key is any number of our own: no other program takes it.)
      db_.Query("SELECT pg_advisory_xact_lock(20270103)");
      // Made only when missing: a schema the database's owner made for the
      // mirror's role needs no right to create schemas.
      if (db_.Query("SELECT 1 FROM pg_namespace WHERE nspname = $1",
                    {SqlValue(std::string(kPostgresSchema))})
              .empty()) {
        db_.Execute("CREATE SCHEMA " + std::string(kPostgresSchema));
      }
    }
    // Must come after the PostgreSQL lock: a run that had to wait then sees the tables which the
    // run before it committed.
    MirrorKind kind = InspectMirror(db_, run_.rebuild);
    // A rebuild drops the mirror and goes on as if the database had been empty. InspectMirror has
    // by then refused a database that is not a mirror, so the drops do not reach another program's
    // tables.
    if (kind == MirrorKind::kMirror && run_.rebuild) {
      for (const std::string& drop : DropTexts()) db_.Execute(drop);
      kind = MirrorKind::kEmpty;
    }
    // This flag steers the rest of the run: tables are loaded without deleting first, indexes and
    // views are made, and the state row is inserted instead of updated.
    result_.created = kind == MirrorKind::kEmpty;
    if (result_.created) {
      for (const std::string& create : CreateMirrorStateTexts(dialect_)) db_.Execute(create);
      for (const MirrorTable& t : MirrorTables()) db_.Execute(CreateTableText(t, dialect_));
    } else {
      ReadRecorded();
    }
    for (const auto& [name, table] : snapshot_.tables) CopyLedgerTable(name, table);
    if (result_.created) {
      // Indexes and views once the rows are in: building an index over the
      // loaded rows is quicker than keeping it up row by row.
      for (const MirrorTable& t : MirrorTables()) {
        for (const std::string& index : CreateIndexTexts(t)) db_.Execute(index);
      }
      // A pass of its own, so the indexes of all tables exist before the first constraint is
      // added.
      for (const MirrorTable& t : MirrorTables()) {
        for (const std::string& key : AddConstraintTexts(t, dialect_)) db_.Execute(key);
      }
      for (const std::string& view : CreateViewTexts(dialect_)) db_.Execute(view);
    }
    // Comes after the copying, since Describe reads the mirrored tables, and before the commit, so
    // that state and rows change together.
    RecordState();
    tx.Commit();
    return result_;
  }

 private:
  void ReadRecorded() {
    for (const SqlTextRow& row :
         db_.Query("SELECT ledger_table, layout_hash, records_hash, records, chunk_hashes "
                   "FROM kav_mirror_tables")) {
      Recorded r;
      // The columns follow the order of the SELECT. NULL becomes an empty text or 0, which leads
      // to copying again instead of a failure.
      r.layout_hash = row[1].value_or("");
      r.records_hash = row[2].value_or("");
      r.records = std::stoll(row[3].value_or("0"));
      r.chunks = ChunksOf(row[4].value_or(""));
      recorded_[row[0].value_or("")] = std::move(r);
    }
  }

  // Chooses among three ways: nothing to do, replace the mirror tables whole, or replace changed
  // records. Several mirror tables may be fed by one ledger table, and each is handled in turn.
  void CopyLedgerTable(const std::string& name, const SqlTableBytes& table) {
    TableCopy copy;
    copy.ledger_table = name;
    const auto found = recorded_.find(name);
    const Recorded* was = found == recorded_.end() ? nullptr : &found->second;
    // False also for a table with no earlier record. CopyChanged is reached only when this is
    // true, which is why `*was` can be dereferenced there.
    const bool same_layout = was != nullptr && was->layout_hash == Hex(table.layout_hash());
    const bool unchanged = same_layout && was->records_hash == Hex(table.records_hash()) &&
                           was->records == table.count();
    if (!unchanged) {
      for (const MirrorTable& t : MirrorTables()) {
        if (snapshot_.files.*t.file != name) continue;
        // Loaded whole when the mirror is new, when the layout changed and old fingerprints no
        // longer compare, or when the table has no record column to find single rows by.
        if (result_.created || !same_layout || t.record_column.empty()) {
          if (!result_.created) {
            const std::string table_name(t.name);
            // Counted before the DELETE, because Execute gives nothing back.
            copy.removed +=
                std::stoll(db_.Query("SELECT COUNT(*) FROM " + table_name)[0][0].value_or("0"));
            db_.Execute("DELETE FROM " + table_name);
          }
          copy.copied += LoadAll(t, table);
        } else {
          CopyChanged(t, table, *was, copy);
        }
      }
      // An unchanged table keeps the entry of the run that last copied it, but it is still listed
      // in the result below.
      Record(name, table, copy);
    }
    result_.tables.push_back(copy);
  }

  int64_t LoadAll(const MirrorTable& t, const SqlTableBytes& table) {
    std::unique_ptr<SqlLoader> loader = db_.Load(t.name, ColumnNames(t));
    std::vector<SqlRow> rows;
    int64_t n = 0;
    // Record numbers start at 1. A record may give no row or several, so `n` counts rows, not
    // records.
    for (uint32_t r = 1; r <= table.count(); ++r) {
      if (table.Deleted(r)) continue;
      rows.clear();
      t.rows(table, r, rows);
      for (const SqlRow& row : rows) loader->Add(row);
      n += static_cast<int64_t>(rows.size());
    }
    loader->Finish();
    return n;
  }

  // Only the records of the chunks whose fingerprints changed are looked at,
  // and of those only the rows that differ from the mirror's are replaced.
  void CopyChanged(const MirrorTable& t, const SqlTableBytes& table, const Recorded& was,
                   TableCopy& copy) {
    const std::vector<uint64_t>& now = table.chunk_hashes();
    // The longer list counts, so that both growth and shrinkage are covered. If the mirror had 5
    // chunks and the table now has 3, chunks 3 and 4 have no records left and all their old rows
    // are removed.
    const size_t chunks = std::max(now.size(), was.chunks.size());
    const int record_index = RecordColumnIndex(t);
    std::string columns;
    // The same column order as in the new rows, as Same compares by position.
    for (const std::string& c : ColumnNames(t)) columns += (columns.empty() ? "" : ", ") + c;
    const std::string name(t.name);
    const std::string rc(t.record_column);
    std::vector<int64_t> removed;
    std::vector<std::pair<int64_t, int64_t>> removed_ranges;
    std::vector<SqlRow> inserted;
    std::vector<SqlRow> rows;
    for (size_t i = 0; i < chunks; ++i) {
      // Skipped only if both sides have the chunk and agree on it; a chunk that one side lacks is
      // always examined.
      if (i < now.size() && i < was.chunks.size() && now[i] == was.chunks[i]) continue;
      // For i = 2 the records run from 2 * kChunkRecords + 1 to 3 * kChunkRecords.
      const int64_t first = static_cast<int64_t>(i) * SqlTableBytes::kChunkRecords + 1;
      const int64_t last = first + SqlTableBytes::kChunkRecords - 1;
      // The mirror's rows of these records by record number; the rows of
      // one record are compared as a whole.
      std::map<int64_t, std::vector<SqlTextRow>> old_rows;
      if (i < was.chunks.size()) {
        for (SqlTextRow& row : db_.Query("SELECT " + columns + " FROM " + name + " WHERE " + rc +
                                             " BETWEEN $1 AND $2 ORDER BY " + rc,
                                         {SqlValue(first), SqlValue(last)})) {
          old_rows[std::stoll(row[record_index].value_or("0"))].push_back(std::move(row));
        }
      }
      // The number of records, not rows, taken now because the loop below erases entries as it
      // goes.
      const size_t old_records = old_rows.size();
      std::vector<SqlRow> all;
      std::vector<SqlRow> changed;
      std::vector<int64_t> gone;
      const int64_t end = std::min<int64_t>(last, table.count());
      for (int64_t r = first; r <= end; ++r) {
        rows.clear();
        if (!table.Deleted(static_cast<uint32_t>(r))) t.rows(table, static_cast<uint32_t>(r), rows);
        auto old = old_rows.find(r);
        // False for a record the mirror does not have, so its rows are inserted and nothing is
        // removed. A record now deleted gives no rows, differs from its old ones and is only
        // removed. An equal record is left alone.
        const bool same = old != old_rows.end() && Same(old->second, rows);
        if (old != old_rows.end()) {
          if (!same) gone.push_back(r);
          // What remains after the loop are records beyond the table's present end, collected as
          // gone further down.
          old_rows.erase(old);
        }
        for (SqlRow& row : rows) {
          // Copied before the move in the next statement, which empties the row.
          if (!same) changed.push_back(row);
          all.push_back(std::move(row));
        }
      }
      for (const auto& [recno, unused] : old_rows) gone.push_back(recno);
      if (gone.size() > SqlTableBytes::kChunkRecords / 16) {
        // Much of the chunk moved (a table packed): replaced whole, which
        // costs one statement where row by row would cost hundreds.
        removed_ranges.emplace_back(first, last);
        copy.removed += static_cast<int64_t>(old_records);
        // All rows go in again, the unchanged ones included, since the range delete takes those
        // too.
        for (SqlRow& row : all) inserted.push_back(std::move(row));
      } else {
        copy.removed += static_cast<int64_t>(gone.size());
        removed.insert(removed.end(), gone.begin(), gone.end());
        for (SqlRow& row : changed) inserted.push_back(std::move(row));
      }
    }
    // Every removal before the first insertion, so that a key moving from
    // one record to another is never held twice.
    for (const auto& [first, last] : removed_ranges) {
      // Query is used although no rows come back, because Execute takes no parameters.
      db_.Query("DELETE FROM " + name + " WHERE " + rc + " BETWEEN $1 AND $2",
                {SqlValue(first), SqlValue(last)});
    }
    for (int64_t recno : removed) {
      db_.Query("DELETE FROM " + name + " WHERE " + rc + " = $1", {SqlValue(recno)});
    }
    if (!inserted.empty()) {
      std::unique_ptr<SqlLoader> loader = db_.Load(t.name, ColumnNames(t));
      for (const SqlRow& row : inserted) loader->Add(row);
      loader->Finish();
    }
    copy.copied += static_cast<int64_t>(inserted.size());
  }

  // Compares the text the database gave with the text it would give for the new value, so no
  // stored text has to be parsed. Rows are matched by position; a different order within a record
  // counts as a change and costs a replacement.
  bool Same(const std::vector<SqlTextRow>& old, const std::vector<SqlRow>& now) const {
    if (old.size() != now.size()) return false;
    for (size_t i = 0; i < old.size(); ++i) {
      if (old[i].size() != now[i].size()) return false;
      for (size_t c = 0; c < now[i].size(); ++c) {
        if (old[i][c] != ReadBackText(now[i][c], dialect_)) return false;
      }
    }
    return true;
  }

  void Record(const std::string& name, const SqlTableBytes& table, const TableCopy& copy) {
    // Deleting first makes the insert work whether or not the table had an entry.
    db_.Query("DELETE FROM kav_mirror_tables WHERE ledger_table = $1", {SqlValue(name)});
    db_.Query(
        "INSERT INTO kav_mirror_tables (ledger_table, size, mtime_ns, layout_hash, records_hash,"
        " records, chunk_hashes, copied_at, rows_copied, rows_removed)"
        " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
        {SqlValue(name), SqlValue(static_cast<int64_t>(table.size())), SqlValue(table.mtime_ns()),
         SqlValue(Hex(table.layout_hash())), SqlValue(Hex(table.records_hash())),
         SqlValue(static_cast<int64_t>(table.count())), SqlValue(ChunkText(table.chunk_hashes())),
         SqlValue(run_.now), SqlValue(copy.copied), SqlValue(copy.removed)});
  }

  void RecordState() {
    uint64_t state = 0;
    for (const auto& [name, table] : snapshot_.tables) {
      // Each hash is the seed of the next, so the result depends on every table's name, layout and
      // records and on their order. File times and sizes are left out: a file merely touched keeps
      // the state the same.
      state = Hash64(name.data(), name.size(), state);
      const uint64_t parts[2] = {table.layout_hash(), table.records_hash()};
      state = Hash64(parts, sizeof parts, state);
    }
    result_.state = Hex(state);
    const std::vector<SqlValue> values = {SqlValue(run_.ledger_dir), SqlValue(run_.now),
                                          SqlValue(result_.state), SqlValue(Describe())};
    if (result_.created) {
      // The table has a single row, id 1. The first four parameters are those of the UPDATE, so
      // both statements share `values`.
      db_.Query(
          "INSERT INTO kav_mirror (id, magic, schema_version, ledger_dir, mirrored_at, state,"
          " state_description, runs) VALUES (1, $5, $6, $1, $2, $3, $4, 1)",
          {values[0], values[1], values[2], values[3], SqlValue(std::string(kMirrorMagic)),
           SqlValue(int64_t{kMirrorSchemaVersion})});
    } else {
      db_.Query(
          "UPDATE kav_mirror SET ledger_dir = $1, mirrored_at = $2, state = $3,"
          " state_description = $4, runs = runs + 1 WHERE id = 1",
          values);
    }
  }

  // The state in words: the open period and the size of the history.
  std::string Describe() const {
    // The outer SELECT has no FROM and gives one row; an empty ledger table shows as "?".
    std::string words;
    for (const SqlTextRow& row :
         db_.Query("SELECT (SELECT open_period FROM ledger), (SELECT open_period_end FROM ledger),"
                   " (SELECT COUNT(*) FROM lines), (SELECT COUNT(*) FROM batches),"
                   " (SELECT COUNT(*) FROM batches WHERE NOT posted)")) {
      words = "period " + row[0].value_or("?") + " open to " + row[1].value_or("?") + "; " +
              row[2].value_or("0") + " lines in " + row[3].value_or("0") + " batches, " +
              row[4].value_or("0") + " not posted";
    }
    return words;
  }

 private:
  SqlConnection& db_;
  const LedgerSnapshot& snapshot_;
  const MirrorRun& run_;
  SqlDialect dialect_;
  std::map<std::string, Recorded> recorded_;
  MirrorResult result_;
};

}  // namespace

LedgerSnapshot ReadLedgerSnapshot(const fs::path& dir, const FileNames& files,
                                  const fs::path& copies) {
  LedgerSnapshot s;
  s.files = files;
  for (std::string FileNames::*member : MirroredFiles()) {
    const std::string& name = files.*member;
    // Two members may name the same table, which is then read once.
    if (s.tables.count(name) != 0) continue;
    fs::path path = dir / (name + ".DBF");
    std::error_code ec;
    if (!fs::exists(path, ec)) {
      // Files are found whatever the case of their names.
      for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        std::string file = e.path().filename().string();
        std::transform(file.begin(), file.end(), file.begin(), ::toupper);
        // Only the file's name is put in upper case, so `name` must already be in upper case for
        // this search to succeed.
        if (file == name + ".DBF") path = e.path();
      }
    }
    // If the search found nothing, `path` is still the first guess and fails again here.
    if (!fs::exists(path, ec)) throw LedgerTableError("the ledger table " + name + " is missing");
    bool typed = false;
    // One mirror table that needs typed records is enough, and this must be known before the file
    // is read.
    for (const MirrorTable& t : MirrorTables())
      typed = typed || (files.*t.file == name && t.typed_record);
    SqlTableBytes table = SqlTableBytes::Read(path, copies, typed);
    if (typed) table.OpenRecords();
    s.tables.emplace(name, std::move(table));
  }
  return s;
}

// Decides whether the database may be written to. An empty one may, and so may a mirror of the
// present schema version; anything else throws before a table is touched.
MirrorKind InspectMirror(SqlConnection& db, bool rebuild) {
  std::vector<SqlTextRow> names;
  if (db.dialect() == SqlDialect::kSqlite) {
    names = db.Query("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'");
  } else {
    names = db.Query(
        "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
        " WHERE n.nspname = $1",
        {SqlValue(std::string(kPostgresSchema))});
  }
  if (names.empty()) return MirrorKind::kEmpty;
  bool has_state = false;
  for (const SqlTextRow& row : names) has_state = has_state || row[0] == "kav_mirror";
  if (!has_state) throw SqlError("not a KAV mirror: it holds other tables");
  std::vector<SqlTextRow> state;
  try {
    // A table of this name with other columns makes the query itself fail, which is reported as
    // not being a mirror.
    state = db.Query("SELECT magic, schema_version FROM kav_mirror WHERE id = 1");
  } catch (const SqlError& e) {
    throw SqlError(std::string("not a KAV mirror: ") + e.what());
  }
  // Checked for a rebuild as well, so that --rebuild cannot drop tables that belong to something
  // else.
  if (state.empty() || state[0][0] != std::string(kMirrorMagic)) {
    throw SqlError("not a KAV mirror: its kav_mirror is another program's");
  }
  const int version = std::stoi(state[0][1].value_or("0"));
  // A rebuild accepts an older or a newer version, since the tables are dropped and made again
  // anyway.
  if (version != kMirrorSchemaVersion && !rebuild) {
    const std::string was = std::to_string(version);
    const std::string ours = std::to_string(kMirrorSchemaVersion);
    if (version < kMirrorSchemaVersion) {
      throw SqlError("its schema version " + was + " is older than " + ours + ": use --rebuild");
    }
    throw SqlError("its schema version " + was + " is newer than this kav-sql's " + ours);
  }
  return MirrorKind::kMirror;
}

MirrorResult UpdateMirror(SqlConnection& db, const LedgerSnapshot& snapshot, const MirrorRun& run) {
  return MirrorUpdate(db, snapshot, run).Run();
}

}  // namespace kav
