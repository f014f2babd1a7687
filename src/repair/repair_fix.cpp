#include "repair/repair_fix.h"

#include <string>
#include <vector>

#include "ledger/audit_trail.h"
#include "ledger/audit_verify.h"
#include "ledger/batch_record.h"
#include "ledger/batch_totals.h"
#include "ledger/transaction_line.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/transaction.h"
#include "platform/terminal/keys.h"
#include "platform/values/error.h"
#include "platform/values/strval.h"
#include "repair/repair_damage.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/message_line.h"
#include "shell/screen_rows.h"

namespace kav {
namespace {

constexpr std::string_view kAmountPicture = "99999999.99";

// The screen's variables: the tables, and the batch being fixed with its
// difference from zero.
struct TransactionFix {
  Session& s;
  std::string title;
  Table batches;  // BATFILE, record order
  Table history;  // TRNFILE, on its batch index (TotalOfBatch reads one batch)
  BatchTotal batch;

  void Run();
  // Step 2 to 4: a batch that exists and does not add up to zero; false on Esc.
  bool AskBatch();
  // Step 5: lines corrected until Esc.
  void FixLines();
  // Writes `amount` into line `recno` as one change; false, after saying
  // why, when it cannot be written.
  bool WriteAmount(uint32_t recno, int number, Money amount);
  // Whether the batch being fixed is posted, as BATFILE says now.
  bool BatchIsPosted();
};

bool TransactionFix::BatchIsPosted() {
  const int BATID = batch.BATID;
  return batches.Locate([BATID](const Table& b) { return BatchRecord::Read(b).BATID == BATID; }) &&
         BatchRecord::Read(batches).BATPOST;
}

void TransactionFix::Run() {
  for (;;) {
    MENUT(s, title);
    if (!AskBatch()) return;
    FixLines();
  }
}

bool TransactionFix::AskBatch() {
  for (;;) {
    ESCQUIT(s);
    s.screen.Say(20, 2, "Enter batchid of batch to fix");
    int BATID = 0;
    Form form = NewForm(s);
    form.Get(20, 32, BATID, "99999");
    if (form.Read() == kKeyEsc) return false;
    if (!batches.Locate([BATID](const Table& b) { return BatchRecord::Read(b).BATID == BATID; })) {
      ERRLST(s, "batchid not found");
      continue;
    }
    batch = TotalOfBatch(history, BATID);
    if (IsBalanced(batch.total)) {
      ERRLST(s, "Batch total is zero and does not need to be fixed");
      continue;
    }
    ClearLineRow(s, kMessageRow);  // a refusal of an earlier batch no longer holds
    return true;
  }
}

void TransactionFix::FixLines() {
  s.screen.Say(6, 1, "error");
  s.screen.Say(7, 1, "Enter record number to change");
  s.screen.Say(12, 1, "What is new amt");
  for (;;) {
    SetColour(s, s.INFO);
    SayPic(s, 6, 7, batch.total, kAmountPicture);
    SetColour(s, s.NORMAL);

    int number = 0;
    Form ask = NewForm(s);
    ask.Get(7, 32, number, "999").Range(1, 999);
    if (ask.Read() == kKeyEsc) {
      ClearBoxRow(s, 9);
      ClearBoxRow(s, 10);
      ClearLineRow(s, kMessageRow);  // what was said is about this batch
      return;
    }
    if (static_cast<size_t>(number) > batch.lines.size()) {
      ERRLST(s, "Record number out of range");
      continue;
    }
    ClearLineRow(s, kMessageRow);  // said of the line before, or of a wrong number
    const uint32_t recno = batch.lines[static_cast<size_t>(number) - 1];
    history.Goto(recno);
    const TransactionLine line = TransactionLine::Read(history);
    ClearBoxRow(s, 9);
    ClearBoxRow(s, 10);
    s.screen.Say(9, 1,
                 STR(number, 3, 0) + " " + line.TRNLEDGER + " " + line.TRNTYPE + " " + line.TRNREF +
                     " " + line.TRNACC);
    s.screen.Say(10, 1, line.TRNNARR1 + line.TRNNARR2 + " " + STR(line.TRNAMT, 11, 2));

    Money amount = line.TRNAMT;
    Form edit = NewForm(s);
    edit.Get(12, 17, amount, kAmountPicture);
    if (edit.Read() == kKeyEsc || amount == line.TRNAMT) continue;
    if (!WriteAmount(recno, number, amount)) continue;
    batch.total = batch.total - line.TRNAMT + amount;
    if (BatchIsPosted())
      ERRLST(s, "Posted balances are not changed: rebuild account balances (D) after");
  }
}

bool TransactionFix::WriteAmount(uint32_t recno, int number, Money amount) {
  try {
    // Lines changed by other means before this fix are said with it: the new
    // seal takes the batch as it now is.
    std::vector<std::string> unsealed;
    if (BatchIsPosted()) {
      unsealed = NotAsSealed(s, static_cast<int>(batch.BATID));
    }
    Transaction change(s.dir);
    history.Goto(recno);
    const Money was = history.Cents("TRNAMT");
    history.SetMoney("TRNAMT", amount);
    AuditChange fixed =
        Did("line " + std::to_string(number) + " of batch " + std::to_string(batch.BATID) +
            " fixed from " + ToString(was) + " to " + ToString(amount));
    if (!unsealed.empty()) {
      std::string lines;
      for (const std::string& l : unsealed) lines += (lines.empty() ? "" : ", ") + l;
      fixed.what += "; not as sealed before: " + lines;
    }
    fixed.old_value = "TRNAMT=" + ToString(was);
    fixed.new_value = "TRNAMT=" + ToString(amount);
    // The lines of a posted batch are sealed again as they now are, so the
    // seal holds what the repair made of them, and the trail says so.
    if (BatchIsPosted()) {
      fixed.batch = static_cast<int>(batch.BATID);
    }
    if (Refusal r = RecordChange(s, fixed)) {
      ERRLST(s, r.message);
      return false;
    }
    change.Commit();
    return true;
  } catch (const KavError& e) {
    ReportFailure(s, "Amount not changed: ", e);
    return false;
  }
}

}  // namespace

void DOCTRNFX(Session& s, std::string_view name) {
  const std::string title = std::string(name) + " - TRANSACTION FIX";
  MENUT(s, title);
  if (RefusedForDamage(s, {s.files.BATFILE, s.files.TRNFILE, AuditTableName(s.PROJID),
                           SealLinesTableName(s.PROJID)})) {
    return;
  }
  try {
    TransactionFix fix{s,
                       title,
                       Table::Open(s.dir, s.files.BATFILE),
                       Table::Open(s.dir, s.files.TRNFILE, {s.files.TRNFILE}),
                       {}};
    fix.Run();
  } catch (const KavError& e) {
    // A table that cannot be read: said, so that re-indexing can mend it.
    ReportFailure(s, "Fix stopped: ", e);
  }
}

}  // namespace kav
