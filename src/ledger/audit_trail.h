// The audit trail: one record for every change the program commits, written
// in the same kav::Transaction as the change, so that a change and its record
// are one. A record says when (UTC and the session date), who (the password
// slot, or the manager), in which function (SCNID), what was done in words,
// the old and new values where a setting or a record of the chart, the banks
// or the cheque books changed, and, for a posting or a repair of posted
// lines, the seal of the batch's lines (audit_seal.h). Each record carries
// a chain value over its own fields and the chain value before it, so a
// record changed or removed afterwards breaks the chain there.
//
// Invariants, and the one function that keeps each:
//  - records are only appended, never changed or removed (RecordChange);
//  - the trail is made when the first change needs it, and a ledger that
//    already had posted batches gets a seal of each first, as found, so
//    every posted batch is sealed (RecordChange);
//  - no record is appended to a damaged trail: the change is refused like
//    any built on a damaged table (RecordChange, AuditDamage).
// Passwords and their hashes never reach the trail: the callers give the
// access strings only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ledger/audit_seal.h"
#include "ledger/books.h"
#include "ledger/damage_notice.h"
#include "platform/values/refusal.h"

namespace kav {

// The trail's tables of ledger `PROJID`: the records ("AUD001") and the
// digest of every line a seal covers ("AUL001").
std::string AuditTableName(int PROJID);
std::string SealLinesTableName(int PROJID);

// What a change records.
struct AuditChange {
  std::string what;       // "posted batch 26", "account 5000-20-03 added"
  std::string old_value;  // the values before, "FIELD=value; ..."; empty: none
  std::string new_value;  // the values after
  // A batch whose posted lines this record seals; 0: none. The lines are
  // `lines` when given (the lines just posted), else read from TRNFILE.
  int batch = 0;
  std::vector<SealedFields> lines;
  bool lines_given = false;
};

// A change told in words only.
AuditChange Did(std::string what);

// The trail's damage as DamageNotice puts it, ending in `advice`; no refusal
// when the trail is sound or not made yet.
Refusal AuditDamage(const Books& books, std::string_view advice = kUseRepair);

// Appends the record of `change`, made by `books.actor`, to the trail of
// `books`, inside the caller's Transaction (or one of its own, when there is
// none). Refuses, with nothing written, a damaged trail (AuditDamage);
// throws KavError when it cannot be written.
Refusal RecordChange(const Books& books, const AuditChange& change);

// "FIELD=value" joined by "; ", values trimmed, for the fields of `names`
// whose values differ between `before` and `after`; the pair of texts, old
// and new. Fields alike in both are left out.
struct ChangedValues {
  std::string old_value;
  std::string new_value;
  bool any() const { return !old_value.empty() || !new_value.empty(); }
};
ChangedValues Differences(const std::vector<std::pair<std::string, std::string>>& before,
                          const std::vector<std::pair<std::string, std::string>>& after);

// The values of every field of the current record of `t`, by name, as text
// (trimmed), for Differences; `skip` names fields left out.
std::vector<std::pair<std::string, std::string>> RecordValues(
    const Table& t, const std::vector<std::string_view>& skip = {});

// The chain value of the current record of `audit`, which follows a record
// whose chain value is `previous`.
std::string ChainOf(std::string_view previous, const Table& audit);

}  // namespace kav
