/*
 * Turns a statement file into a review and carries the user's confirmations back into the ledger.
 * ReviewStatementFile reads the file and passes it to ReviewStatement, which picks the statements
 * to use, sets aside lines whose keys are remembered, and matches the others with the unpresented
 * items. Proposals hold indexes into the review's items and confirmations hold indexes into its
 * lines, so ApplyConfirmations needs the same review they were made from. It checks those indexes
 * first, then compares each item with its table record again before marking it.
 */
#include "banking/statement_import.h"

#include <set>

#include "banking/statement_account.h"
#include "banking/statement_file.h"
#include "banking/statement_memory.h"
#include "ledger/audit_trail.h"
#include "ledger/bank_record.h"
#include "ledger/reconciliation.h"
#include "ledger/reconciliation_item.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "platform/values/text.h"

namespace kav {
namespace {

constexpr ItemTable kItemTables[] = {ItemTable::kCheques, ItemTable::kDeposits,
                                     ItemTable::kDirectDebits};

// The direct debits leave the switch and share the last return, so every path returns a file name.
// The reference points into the session.
const std::string& ItemFile(const Session& s, ItemTable t) {
  switch (t) {
    case ItemTable::kCheques:
      return s.files.BRCFILE;
    case ItemTable::kDeposits:
      return s.files.BRDFILE;
    case ItemTable::kDirectDebits:
      break;
  }
  return s.files.BRBFILE;
}

std::string Trimmed(std::string text) { return std::string(Trim(text)); }

// The bank as a statement is checked against it: its name, account, sort code.
struct StatementBank {
  std::string name, ext, sort;
};

std::optional<StatementBank> FindBank(Session& s, int bank) {
  Table banks = Table::Open(s.dir, s.files.BNKFILE);
  if (!LocateBank(banks, bank)) return std::nullopt;
  const BankRecord found = BankRecord::Read(banks);
  return StatementBank{Trimmed(found.BNKDESCRIP), found.BNKACCEXT, found.BNKSORT};
}

void LoadItems(Session& s, int bank, std::vector<UnpresentedItem>& items) {
  for (ItemTable kind : kItemTables) {
    Table t = Table::Open(s.dir, ItemFile(s, kind));
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      // Two fields decide whether the record counts, so the whole item is read only for
      // unpresented records of this bank.
      if (t.Int(ReconciliationItem::kBankField) != bank ||
          t.Bool(ReconciliationItem::kPresentedField)) {
        continue;
      }
      const ReconciliationItem item = ReconciliationItem::Read(t);
      // The record number is kept because ApplyConfirmations goes back to the record by it.
      items.push_back(
          {kind, t.RecNo(), item.BRFREF, Trimmed(item.BRFNARR), item.BRFDATE, item.BRFAMT});
    }
  }
}

// A refusal of the whole change, raised inside the transaction so that the
// tables roll back.
struct NotApplied {
  std::string why;
};

}  // namespace

// The bank is looked up before the file is touched, so a missing bank is reported even when the
// file is unreadable too.
ReviewRead ReviewStatementFile(Session& s, int bank, const std::filesystem::path& file) {
  if (!FindBank(s, bank)) return {std::nullopt, "Bank does not exist"};
  const std::optional<CsvMapping> csv = LoadCsvLayout(s.dir, CsvLayoutTableName(s.PROJID), bank);
  // The pointer refers to the local `csv`, which outlives the call; null says that the bank has no
  // layout.
  StatementRead read = ReadStatementFile(file, csv ? &*csv : nullptr);
  if (!read.ok()) return {std::nullopt, read.error, read.no_csv_layout};
  return ReviewStatement(s, bank, file.filename().string(), *read.file);
}

ReviewRead ReviewStatement(Session& s, int bank, std::string file_name, const StatementFile& file) {
  const std::optional<StatementBank> rec = FindBank(s, bank);
  if (!rec) return {std::nullopt, "Bank does not exist"};
  StatementReview r;
  r.file_name = std::move(file_name);
  r.format = file.format;
  r.bank = bank;
  r.bank_name = rec->name;

  // The statements of the bank's account; all of them, with the warning of
  // the first, when none is.
  std::vector<size_t> taken;
  std::string first_warning;
  // With three statements of which only the second is the bank's, `taken` becomes {1} and
  // other_statements 2.
  for (size_t i = 0; i < file.statements.size(); ++i) {
    const AccountCheck check = CheckStatementAccount(file.statements[i], bank, rec->ext, rec->sort);
    if (check.same) {
      taken.push_back(i);
    } else if (first_warning.empty()) {
      first_warning = check.warning;
    }
  }
  if (taken.empty()) {
    r.account_warning = first_warning;
    for (size_t i = 0; i < file.statements.size(); ++i) taken.push_back(i);
  } else {
    r.other_statements = static_cast<int>(file.statements.size() - taken.size());
  }

  // Filled in step with r.lines, so that one index serves both lists and the keys made from them.
  std::vector<StatementLine> lines;
  for (size_t i : taken) {
    const Statement& st = file.statements[i];
    if (r.account.empty()) r.account = st.account;
    for (const StatementLine& l : st.lines) {
      r.lines.push_back({i, l, {}, false, {}});
      lines.push_back(l);
    }
    // The latest closing balance is the statement amount to reconcile to.
    if (st.closing && (!r.closing || st.closing_date >= r.closing_date)) {
      // On equal dates the statement later in the file wins, because the test is >= and not >.
      r.closing = st.closing;
      r.closing_date = st.closing_date;
    }
  }

  // Keys are made from all the lines taken, applied ones included, and keys[i] must belong to
  // r.lines[i].
  const std::vector<std::string> keys = StatementLineKeys(lines);
  const std::set<std::string> applied =
      AppliedLineKeys(s.dir, AppliedLinesTableName(s.PROJID), bank);
  std::vector<StatementLine> open_lines;
  std::vector<size_t> open_index;
  for (size_t i = 0; i < r.lines.size(); ++i) {
    r.lines[i].key = keys[i];
    r.lines[i].applied = applied.contains(keys[i]);
    if (!r.lines[i].applied) {
      open_lines.push_back(r.lines[i].line);
      open_index.push_back(i);
    }
  }
  LoadItems(s, bank, r.items);
  std::vector<LineMatch> matches = MatchStatement(open_lines, r.items);
  for (size_t i = 0; i < matches.size(); ++i) r.lines[open_index[i]].match = std::move(matches[i]);
  return {std::move(r), {}};
}

std::vector<Confirmation> SureConfirmations(const StatementReview& review) {
  std::vector<Confirmation> out;
  for (size_t i = 0; i < review.lines.size(); ++i) {
    // Proposal 0 is taken as the sure one, so this relies on the matching putting a sure proposal
    // first.
    if (!review.lines[i].applied && review.lines[i].match.HasSure()) out.push_back({i, 0});
  }
  return out;
}

ApplyOutcome ApplyConfirmations(Session& s, const StatementReview& r,
                                const std::vector<Confirmation>& confirmed) {
  ApplyOutcome out;
  std::set<size_t> items_used;
  std::set<size_t> lines_used;
  for (const Confirmation& c : confirmed) {
    // The line index is tested first, since the second test already uses it to reach the
    // proposals.
    if (c.line >= r.lines.size() || c.proposal >= r.lines[c.line].match.proposals.size()) {
      return {0, 0, "No such proposal"};
    }
    const ReviewLine& line = r.lines[c.line];
    if (line.applied) return {0, 0, "Line " + std::to_string(c.line + 1) + " applied already"};
    if (!lines_used.insert(c.line).second) {
      return {0, 0, "Line " + std::to_string(c.line + 1) + " confirmed twice"};
    }
    for (size_t i : line.match.proposals[c.proposal].items) {
      // The set spans all confirmations, because one unpresented item can settle only one
      // statement line.
      if (!items_used.insert(i).second) return {0, 0, "An item is confirmed for two lines"};
    }
  }
  // An empty list succeeds with zero counts and opens no table; the screen uses this to reconcile
  // to a closing balance alone.
  if (confirmed.empty()) return out;
  try {
    Table applied = OpenAppliedLines(s.dir, AppliedLinesTableName(s.PROJID));
    Table banks = Table::Open(s.dir, s.files.BNKFILE);
    Table cheques = Table::Open(s.dir, s.files.BRCFILE, {s.files.BRCFILE});
    Table deposits = Table::Open(s.dir, s.files.BRDFILE, {s.files.BRDFILE});
    Table debits = Table::Open(s.dir, s.files.BRBFILE, {s.files.BRBFILE});
    auto table_of = [&](ItemTable t) -> Table& {
      return t == ItemTable::kCheques ? cheques : t == ItemTable::kDeposits ? deposits : debits;
    };
    // The review may be older than the last import of the same lines.
    std::set<std::string> remembered;
    for (applied.GoTop(); !applied.Eof(); applied.Skip()) {
      if (applied.Int("STLBANK") == r.bank) remembered.insert(Trimmed(applied.Str("STLKEY")));
    }
    // Declared after the tables, so when an exception leaves the block the transaction ends while
    // they are still open.
    Transaction change(s.dir);
    for (const Confirmation& c : confirmed) {
      const ReviewLine& line = r.lines[c.line];
      if (remembered.contains(line.key)) {
        throw NotApplied{"Line " + std::to_string(c.line + 1) + " applied already"};
      }
      for (size_t i : line.match.proposals[c.proposal].items) {
        const UnpresentedItem& it = r.items[i];
        Table& t = table_of(it.table);
        // Checked before Goto: the table may hold fewer records than when the review was made.
        if (it.recno == 0 || it.recno > t.RecCount()) throw NotApplied{"An item has gone"};
        t.Goto(it.recno);
        const ReconciliationItem now = ReconciliationItem::Read(t);
        // The record number alone doesn't prove it is the same item, so bank, amount and reference
        // must still agree.
        if (t.IsDeleted() || now.BRFBANK != r.bank || now.BRFAMT != it.amount ||
            now.BRFREF != it.ref) {
          throw NotApplied{"An item has changed since the statement was read"};
        }
        if (!MarkPresented(t, it.table, banks, true)) {
          throw NotApplied{"An item was marked presented meanwhile"};
        }
        ++out.items;
      }
      // Written in the same transaction as the marks, so a line is never remembered without its
      // items being presented.
      RememberAppliedLine(applied, r.bank, line.key, line.line);
      ++out.lines;
    }
    // The last step before Commit: when the change can't be recorded, the marks and remembered
    // lines are rolled back with it.
    if (Refusal refused =
            RecordChange(s, Did("statement of bank " + std::to_string(r.bank) +
                                " applied: " + std::to_string(out.lines) + " lines, " +
                                std::to_string(out.items) + " items marked presented"))) {
      throw NotApplied{refused.message};
    }
    change.Commit();
  } catch (const NotApplied& n) {
    // A new outcome is returned because `out` may already count lines and items that were rolled
    // back.
    return {0, 0, n.why + " - nothing applied"};
  } catch (const KavError& e) {
    return {0, 0, e.what()};
  }
  return out;
}

}  // namespace kav
