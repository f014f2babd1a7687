/*
 * Ties a write to a table and its audit trail entry into one transaction, so both are committed or
 * neither is. A caller builds an AuditedChange, which begins the transaction and reads the
 * record's values, then writes the table, then calls Commit, which reads the record again and
 * words the difference for the trail. The record is found both times by a predicate, not by the
 * screen's position. AuditedWrite wraps those steps around a callback, and RecordedWrite does the
 * same with a given text and no values.
 */
#include "shell/audited_change.h"

#include "ledger/audit_trail.h"
#include "platform/values/error.h"
#include "platform/values/text.h"
#include "shell/frame.h"

namespace kav {

// The field name and value are copied into the lambda, since the predicate is run again at Commit,
// when the caller's view may be gone.
RecordPredicate FieldIs(std::string_view field_name, std::string value) {
  return [field = std::string(field_name), value = std::string(Trim(value))](const Table& t) {
    return Trim(t.Str(field)) == value;
  };
}

RecordPredicate FieldIs(std::string_view field_name, int64_t value) {
  return [field = std::string(field_name), value](const Table& t) { return t.Int(field) == value; };
}

RecordPredicate RecordIs(uint32_t recno) {
  return [recno](const Table& t) { return t.RecNo() == recno; };
}

RecordPredicate BookIs(int64_t bank, int64_t first) {
  return [bank, first](const Table& t) {
    return t.Int("CHKBANK") == bank && t.Int("CHKFIRST") == first;
  };
}

namespace {

// The bank and first number of the book in record `recno`, read through a
// handle of its own so that the screen's position stays.
std::pair<int64_t, int64_t> BookKey(const Session& s, const Table& books, uint32_t recno) {
  Table t = Table::Open(s.dir, books.name());
  t.Goto(recno);
  return {t.Int("CHKBANK"), t.Int("CHKFIRST")};
}

}  // namespace

// The key is read now and held by value, so the predicate goes on looking for this bank and first
// number whatever later becomes of record recno.
RecordPredicate BookAt(const Session& s, const Table& books, uint32_t recno) {
  const auto [bank, first] = BookKey(s, books, recno);
  return BookIs(bank, first);
}

std::string BookName(const Session& s, const Table& books, uint32_t recno) {
  const auto [bank, first] = BookKey(s, books, recno);
  return std::to_string(first) + " of bank " + std::to_string(bank);
}

AuditedChange::AuditedChange(Session& s, const Table& table, RecordPredicate which,
                             std::string subject, std::vector<std::string_view> unlogged)
    : s_(s),
      table_(table.name()),
      which_(std::move(which)),
      subject_(std::move(subject)),
      unlogged_(std::move(unlogged)),
      change_(s.dir) {
  // The transaction has already begun in the initialiser list, so these old values are read inside
  // it. This must run before the caller writes, or old and new would be the same.
  before_ = Find(existed_);
}

AuditedChange::Values AuditedChange::Find(bool& found) const {
  // A handle of its own shares the table's pending changes and leaves the
  // screen's position alone.
  Table t = Table::Open(s_.dir, table_);
  found = t.Locate(which_);
  return found ? RecordValues(t, unlogged_) : Values{};
}

void AuditedChange::Commit() {
  bool exists = false;
  // Read before the commit and through the same predicate, so a record the caller has deleted is
  // not found and one it has added is.
  const Values after = Find(exists);
  const RecordChangeText text = DescribeRecordChange(subject_, existed_, before_, exists, after);
  AuditChange record = Did(text.what);
  record.old_value = text.old_value;
  record.new_value = text.new_value;
  if (Refusal r = RecordChange(s_, record)) {
    // Leaving by the exception skips the commit below, and the caller's write is rolled back with
    // the transaction.
    throw KavError(ErrorKind::kDatabase, AuditTableName(s_.PROJID), r.message);
  }
  change_.Commit();
}

void AuditedWrite(Session& s, Table& t, std::string subject, const std::function<void()>& write,
                  std::vector<std::string_view> unlogged) {
  // The record number is taken before the write runs, so the write may move the table's position
  // without changing which record is compared.
  AuditedChange change(s, t, RecordIs(t.RecNo()), std::move(subject), std::move(unlogged));
  write();
  change.Commit();
}

void RecordedWrite(Session& s, std::string what, const std::function<void()>& write) {
  Transaction change(s.dir);
  write();
  if (Refusal r = RecordChange(s, Did(std::move(what)))) {
    throw KavError(ErrorKind::kDatabase, AuditTableName(s.PROJID), r.message);
  }
  change.Commit();
}

RecordChangeText DescribeRecordChange(
    std::string_view subject, bool existed,
    const std::vector<std::pair<std::string, std::string>>& before, bool exists,
    const std::vector<std::pair<std::string, std::string>>& after) {
  RecordChangeText text;
  auto all = [](const std::vector<std::pair<std::string, std::string>>& values) {
    std::string out;
    for (const auto& [name, value] : values) out += (out.empty() ? "" : "; ") + name + "=" + value;
    return out;
  };
  // Existence before and after picks the wording: an added record has new values alone, a deleted
  // one old values alone.
  if (!existed && exists) {
    text.what = std::string(subject) + " added";
    text.new_value = all(after);
  } else if (existed && !exists) {
    text.what = std::string(subject) + " deleted";
    text.old_value = all(before);
  } else {
    const ChangedValues changed = Differences(before, after);
    text.old_value = changed.old_value;
    text.new_value = changed.new_value;
    // One changed field gets the fuller sentence. With old "BNKACCEXT=1234567" and new
    // "BNKACCEXT=7654321" the sign is at 9, so the field is the first 9 characters and each value
    // starts at 10. A "; " on either side is taken as several fields and gets the short wording.
    const size_t one = changed.old_value.find('=');
    if (one != std::string::npos && changed.old_value.find("; ") == std::string::npos &&
        changed.new_value.find("; ") == std::string::npos) {
      const std::string field = changed.old_value.substr(0, one);
      text.what = field + " of " + std::string(subject) + " changed from " +
                  changed.old_value.substr(one + 1) + " to " +
                  changed.new_value.substr(changed.new_value.find('=') + 1);
    } else {
      text.what = std::string(subject) + (changed.any() ? " changed" : " saved unchanged");
    }
  }
  return text;
}

bool ReportAuditDamage(Session& s) {
  const Refusal damage = AuditDamage(s);
  if (damage) ERRLST(s, damage.message);
  return static_cast<bool>(damage);
}

}  // namespace kav
