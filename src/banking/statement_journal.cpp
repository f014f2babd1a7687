/*
 * Turns chosen statement lines into the two-sided references of one new journal batch.
 * JournalFromLines first checks all that needs no writing: the bank's account, each line and each
 * account given, with JournalAccountFault serving both sides. It then opens its tables and writes
 * the batch, its references and the applied-line records under one outer transaction, committed
 * after the last line. A KavError thrown in the writing stage comes back as text in the outcome
 * instead of reaching the caller.
 */
#include "banking/statement_journal.h"

#include <optional>
#include <set>

#include "banking/item_text.h"
#include "banking/statement_memory.h"
#include "ledger/account_code.h"
#include "ledger/bank_record.h"
#include "ledger/batch_record.h"
#include "ledger/batches.h"
#include "ledger/chart_record.h"
#include "ledger/transaction_line.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "platform/values/text.h"

namespace kav {

int NextBatchNumber(Session& s) {
  Table batches = Table::Open(s.dir, s.files.BATFILE);
  int64_t highest = 0;
  // No index is opened, so the highest number is found by reading every record instead of trusting
  // the last one.
  for (batches.GoTop(); !batches.Eof(); batches.Skip()) {
    highest = std::max<int64_t>(highest, BatchRecord::Read(batches).BATID);
  }
  return static_cast<int>(highest + 1);
}

std::string JournalAccountFault(Session& s, std::string_view account) {
  if (account.find(' ') != std::string_view::npos || account.size() != 8) {
    return "Invalid account number";
  }
  Table chart = Table::Open(s.dir, s.files.ACCFILE, {s.files.ACCFILE});
  // The number of the record found is compared as well, so a seek that lands on anything but the
  // exact account still counts as missing.
  if (!chart.Seek(account) || ChartRecord::NumberOf(chart) != account) return "Missing account";
  if (IFSHED(account)) return "A heading takes no lines: give an account";
  return {};
}

JournalOutcome JournalFromLines(Session& s, const StatementReview& r, int BATCHID,
                                const std::vector<JournalLine>& lines) {
  JournalOutcome out;
  if (lines.empty()) return {0, "No line given an account"};
  std::string bank_account;
  {
    Table banks = Table::Open(s.dir, s.files.BNKFILE);
    const int bank = r.bank;
    if (!LocateBank(banks, bank)) return {0, "Bank does not exist"};
    bank_account = BankRecord::Read(banks).BNKACCINT;
  }
  if (!JournalAccountFault(s, bank_account).empty()) {
    return {0, "The bank's ledger account " + EXPACC(bank_account) + " is missing"};
  }
  const std::set<std::string> remembered =
      AppliedLineKeys(s.dir, AppliedLinesTableName(s.PROJID), r.bank);
  std::set<size_t> seen;
  for (const JournalLine& j : lines) {
    if (j.line >= r.lines.size() || !seen.insert(j.line).second) return {0, "No such line"};
    if (r.lines[j.line].applied || remembered.contains(r.lines[j.line].key)) {
      return {0, "Line " + std::to_string(j.line + 1) + " applied already"};
    }
    if (const std::string fault = JournalAccountFault(s, j.account); !fault.empty()) {
      return {0, "Line " + std::to_string(j.line + 1) + ": " + fault};
    }
  }
  const Date today = CTOD(s.TASKDATE, s.date_style);
  try {
    Table batches = Table::Open(s.dir, s.files.BATFILE, {s.files.BATFILE});
    Table atn = Table::Open(s.dir, s.files.ATNFILE);
    // Opened before the transaction starts, because this call may have to create the table.
    Table applied = OpenAppliedLines(s.dir, AppliedLinesTableName(s.PROJID));
    if (batches.Seek(static_cast<double>(BATCHID))) return {0, "Batch number in use"};
    // The batch and all its references are one change: a refusal or a
    // failure part-way leaves no batch and no reference behind.
    Transaction whole(s.dir);
    if (const Refusal why = CreateBatch(s, batches, BATCHID, "J", today, s.CHK_ID)) {
      return {0, why.message};
    }
    int n = 0;
    for (const JournalLine& j : lines) {
      const ReviewLine& l = r.lines[j.line];
      const std::string ref = "BS" + ZeroFilled(++n, 4);
      std::optional<Table> work;
      LoadReference(s, atn, BATCHID, ref, work);
      TransactionLine line;
      line.TRNBATCHID = BATCHID;
      line.TRNTYPE = "J";
      line.TRNDATE = today;
      line.TRNREF = ref;
      line.TRNNARR1 = l.line.text.empty() ? l.line.reference : l.line.text;
      line.TRNNARR2 = "Statement " + DTOC(l.line.date, s.date_style);
      // Both sides carry the same amount with opposite signs, so each reference adds up to zero: a
      // charge of -12.50 puts -12.50 on the bank's account and 12.50 on the account the user gave.
      line.TRNACC = bank_account;
      line.TRNAMT = l.line.amount;
      line.AppendTo(*work);
      line.TRNACC = j.account;
      line.TRNAMT = -l.line.amount;
      line.AppendTo(*work);
      const Refusal why = ReplaceReference(
          s, atn, *work, BATCHID, ref, [&] { RememberAppliedLine(applied, r.bank, l.key, l.line); },
          {&applied});
      work.reset();
      if (why) return {0, why.message};
      ++out.references;
    }
    whole.Commit();
  } catch (const KavError& e) {
    // References counted before the failure were not committed, so the count goes back to 0.
    out.references = 0;
    out.error = e.what();
  }
  return out;
}

}  // namespace kav
