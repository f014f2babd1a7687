// Bringing an SQL mirror in step with a ledger: the ledger's tables read at
// one moment (under the readers' lock, by the caller), compared with what the
// mirror recorded of them last time, and only the changed records copied,
// all inside one database transaction, so that a reader of the database
// sees the books as they were after one whole change of KAV, never half of
// one, and a run that fails or is killed leaves the mirror as it was.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/sql_connection.h"
#include "app/sql_table_bytes.h"
#include "ledger/file_set.h"

namespace kav {

// The ledger tables the mirror holds, by file name ("TRN001"), as read at
// one moment.
struct LedgerSnapshot {
  FileNames files;
  std::map<std::string, SqlTableBytes> tables;
};

// Reads every ledger table of the mirror from `dir`, each copied into the
// private work folder `copies`, which must outlive the snapshot; the caller
// holds the readers' lock. Throws LedgerTableError with one line (a table
// missing, unreadable or damaged), or the table layer's KavError for a
// table it cannot copy or open.
LedgerSnapshot ReadLedgerSnapshot(const std::filesystem::path& dir, const FileNames& files,
                                  const std::filesystem::path& copies);

// What a database holds before a run.
enum class MirrorKind { kEmpty, kMirror };

// Looks at the database without changing it. Throws SqlError with one line
// for a database that is not a KAV mirror, or a mirror of another schema
// version when `rebuild` is false.
MirrorKind InspectMirror(SqlConnection& db, bool rebuild);

struct MirrorRun {
  bool rebuild = false;    // drop the mirror's tables and make them again
  std::string ledger_dir;  // recorded in kav_mirror
  std::string now;         // the time of the run, "2027-01-03T16:40:00Z"
};

// What a run copied of one ledger table.
struct TableCopy {
  std::string ledger_table;  // "TRN001"
  int64_t copied = 0;        // rows inserted
  int64_t removed = 0;       // rows deleted
};

struct MirrorResult {
  bool created = false;  // the mirror's tables were made in this run
  std::vector<TableCopy> tables;
  std::string state;  // the state recorded in kav_mirror
};

// Brings `db` in step with `snapshot` in one transaction, committed at the
// end; on any failure the transaction is rolled back and SqlError, or
// LedgerTableError or KavError for a record that cannot be read, is thrown
// with one line.
MirrorResult UpdateMirror(SqlConnection& db, const LedgerSnapshot& snapshot, const MirrorRun& run);

}  // namespace kav
