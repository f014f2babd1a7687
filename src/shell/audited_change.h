// A screen's own change of one record, committed with its record in the
// audit trail (ledger/audit_trail.h): the screens that keep the chart, the
// banks, the cheque books, the settings and the access strings begin one in
// place of a bare kav::Transaction, and its Commit records what became of
// the record, with the old and new values of the fields that changed.
//
//   AuditedChange change(s, banks, FieldIs(BankRecord::kNumberField, 1), "bank 1");
//   record.WriteTo(banks);
//   change.Commit();  // "BNKACCEXT of bank 1 changed from 1234567 to 7654321"
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/storage/dbf_table.h"
#include "platform/storage/transaction.h"
#include "shell/session.h"

namespace kav {

// The record of `field` (character or numeric) whose value, trimmed, is
// `value` trimmed.
RecordPredicate FieldIs(std::string_view field, std::string value);
RecordPredicate FieldIs(std::string_view field, int64_t value);
// Record number `recno`.
RecordPredicate RecordIs(uint32_t recno);
// The cheque book of `bank` that begins at cheque number `first`.
RecordPredicate BookIs(int64_t bank, int64_t first);
// BookIs for the book in record `recno` of `books`, and its name in the
// trail: "100001 of bank 1".
RecordPredicate BookAt(const Session& s, const Table& books, uint32_t recno);
std::string BookName(const Session& s, const Table& books, uint32_t recno);

class AuditedChange {
 public:
  // Begins the change, and takes the values of the record of `table` that
  // `which` finds as they are now (none: the change adds it). `subject`
  // names it in the trail: "account 5000-20-03", "bank 1". Fields named in
  // `unlogged` are left out of the values (a password's hash, never to be
  // recorded).
  AuditedChange(Session& s, const Table& table, RecordPredicate which, std::string subject,
                std::vector<std::string_view> unlogged = {});

  // Records the change as "<subject> added", "<subject> deleted", "<subject>
  // changed" or, for one field, "<FIELD> of <subject> changed from <old> to
  // <new>", and commits it. Throws KavError, with the change rolled back,
  // when the trail is damaged (its DamageNotice line) or cannot be written.
  void Commit();

 private:
  using Values = std::vector<std::pair<std::string, std::string>>;
  // The values of the record `which_` finds, or nullopt-like empty with
  // `found` false.
  Values Find(bool& found) const;

  Session& s_;
  std::string table_;
  RecordPredicate which_;
  std::string subject_;
  std::vector<std::string_view> unlogged_;
  Transaction change_;
  bool existed_ = false;
  Values before_;
};

// `write`, a change of the current record of `t`, as one change recorded
// like AuditedChange's, the record named `subject`.
void AuditedWrite(Session& s, Table& t, std::string subject, const std::function<void()>& write,
                  std::vector<std::string_view> unlogged = {});

// `write` as one change recorded in the trail as `what` alone, with no
// values: for a password, which the trail never holds in any form.
void RecordedWrite(Session& s, std::string what, const std::function<void()>& write);

// The words, old and new values a change of one record is recorded with,
// from its values before and after (`existed`/`exists`: whether it was
// there); exposed for its tests.
struct RecordChangeText {
  std::string what, old_value, new_value;
};
RecordChangeText DescribeRecordChange(
    std::string_view subject, bool existed,
    const std::vector<std::pair<std::string, std::string>>& before, bool exists,
    const std::vector<std::pair<std::string, std::string>>& after);

// The trail's damage on the message line, as ReportDamage shows a table's.
bool ReportAuditDamage(Session& s);

}  // namespace kav
