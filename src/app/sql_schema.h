// The SQL mirror's schema: which SQL table each ledger table becomes, its
// columns, keys and indexes, the views that give the reports' figures, and
// the schema version a mirror records. One description serves SQLite and
// PostgreSQL; only the column types differ between them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/sql_connection.h"
#include "app/sql_table_bytes.h"
#include "ledger/file_set.h"

namespace kav {

// The version of the layout below. A mirror of another version is refused
// (an older one can be made again with --rebuild).
inline constexpr int kMirrorSchemaVersion = 1;
// What the table kav_mirror holds in its column magic, telling a mirror
// from any other database.
inline constexpr std::string_view kMirrorMagic = "KAV ledger mirror";
// The PostgreSQL schema the mirror's objects live in.
inline constexpr std::string_view kPostgresSchema = "kav";

enum class SqlType {
  kInt,    // whole numbers: BIGINT / INTEGER
  kText,   // UTF-8 text
  kCode,   // an account code: text compared byte by byte (COLLATE "C")
  kMoney,  // NUMERIC(15,2) / whole cents in SQLite
  kDate,   // DATE / ISO text in SQLite
  kBool,   // BOOLEAN / 0 or 1 in SQLite
};

struct SqlColumn {
  std::string_view name;
  SqlType type;
  bool not_null = false;
};

// One SQL table filled from one ledger table.
struct MirrorTable {
  std::string_view name;           // "lines"
  std::string FileNames::*file;    // the ledger table it is made from
  std::vector<SqlColumn> columns;  // in the order Rows fills them
  std::string_view primary_key;    // "line_no" or "account, period"
  // The column holding the record number of the ledger table, by which
  // changed records are found again; empty: the table is made again whole
  // whenever its ledger table changes.
  std::string_view record_column;
  std::vector<std::string_view> constraints;  // table constraints, foreign keys
  std::vector<std::string_view> indexes;      // "name ON table (columns)"
  // Read through its typed record (SqlTableBytes::At), not field by field.
  bool typed_record;
  // The rows of record `recno` (none for a record the mirror leaves out).
  void (*rows)(const SqlTableBytes& t, uint32_t recno, std::vector<SqlRow>& out);
};

// Every mirrored table, parents before the tables whose keys refer to them.
const std::vector<MirrorTable>& MirrorTables();
// The names of the ledger tables read, for the readers' lock.
std::vector<std::string FileNames::*> MirroredFiles();

// The statements that make the tables (without indexes), the indexes, and
// the views, in `dialect`.
std::string CreateTableText(const MirrorTable& t, SqlDialect dialect);
std::vector<std::string> CreateIndexTexts(const MirrorTable& t);
// The foreign keys added once the rows are loaded (PostgreSQL; none for
// SQLite, whose tables are made with them).
std::vector<std::string> AddConstraintTexts(const MirrorTable& t, SqlDialect dialect);
std::vector<std::string> CreateViewTexts(SqlDialect dialect);
// The bookkeeping tables kav_mirror and kav_mirror_tables.
std::vector<std::string> CreateMirrorStateTexts(SqlDialect dialect);
// Every table and view of the mirror, views first, for --rebuild.
std::vector<std::string> DropTexts();

// A value as the database gives it back as text, so that a record can be
// compared with its mirrored row.
std::optional<std::string> ReadBackText(const SqlValue& v, SqlDialect dialect);

}  // namespace kav
