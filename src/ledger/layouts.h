// Every table layout of the system, declared in one place: the ledger's
// templates, the fixed-name tables of the data directory ("SYSTEM",
// "ENVIRON", "PRINTERS"), the staging tables of the budget import, and which
// template and permanent index each ledger table has. kav-setup writes the
// delivered files from these; the new-ledger and repair procedures read them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/field.h"

namespace kav {

inline constexpr std::string_view kSystemTable = "SYSTEM";
inline constexpr std::string_view kEnvironTable = "ENVIRON";
inline constexpr std::string_view kPrintersTable = "PRINTERS";
inline constexpr std::string_view kNameStagingTable = "NAMPXB";
inline constexpr std::string_view kBudgetStagingTable = "BUDPXB";

// A table delivered with the system: its file name (no extension) and fields.
struct TableLayout {
  std::string name;
  Layout fields;
};

// A table of the ledger file set, by its three-letter code (the file-name
// variable holds code + ledger suffix, see file_set.h).
struct LedgerTable {
  std::string_view code;           // "ACC"
  std::string_view template_name;  // "ACCTMPLT"; empty: never created here
  bool with_records = false;       // created as a copy of the template's records
  std::string_view country;        // empty: always created; else only for that COUNTRY
  // The permanent index's key, the same at creation, on a rebuild and for
  // every seek; empty: the table has no permanent index.
  std::string_view index_key;
};

// Every delivered table, in the order kav-setup writes them: the fixed-name
// tables, the templates, the staging tables.
const std::vector<TableLayout>& DeliveredLayouts();

// The layout of a delivered table ("ACCTMPLT", "SYSTEM", ...), of a ledger
// table code ("ACC") or of a ledger table name ("ACC001"), whatever the case.
// FindLayout gives nullptr for an unknown name; LayoutOf throws KavError.
const TableLayout* FindLayout(std::string_view name);
const TableLayout& LayoutOf(std::string_view name);

// The 47 ledger tables in the order a new ledger creates them (the table
// that is never created comes last).
std::span<const LedgerTable> LedgerTables();
// The entry for a table code ("ACC"), or nullptr.
const LedgerTable* FindLedgerTable(std::string_view code);

// The key of the permanent index file of a ledger table, by its name
// ("ACC001", upper case, no extension); "" for any other name. A session's
// data directory knows its indexes by this (DataDir::KnowIndexKeys).
std::string_view PermanentIndexKey(std::string_view index_name);
// Whether that permanent index is kept as runs of records of one key
// (DataDir::KnowIndexKeys): the history's index on the batch number, whose
// lines come a batch at a time, so that posting finds a batch's lines
// without reading the history.
bool PermanentRunIndex(std::string_view index_name);

// The audit trail of a ledger (audit_trail.h): its records, and the digest
// of each line its seals cover. Made when the first change needs them, so
// they are not among the delivered tables or the ledger's 47.
inline constexpr std::string_view kAuditCode = "AUD";
inline constexpr std::string_view kSealLinesCode = "AUL";
const Layout& AuditLayout();
const Layout& SealLinesLayout();

// What to seek in the direct-debit items (BRBFILE) for `bank`'s direct debits
// of `narration`: the index key is "STR(brfbank,2,0)+UPPER(brfnarr)", so a
// narration is found whatever the case it was typed or stored in.
std::string DirectDebitSeek(int bank, std::string_view narration);

}  // namespace kav
