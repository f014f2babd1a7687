#include "repair/repair_check.h"

#include <string>
#include <vector>

#include "ledger/account_code.h"
#include "ledger/audit_verify.h"
#include "ledger/batch_totals.h"
#include "ledger/transaction_line.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"
#include "platform/values/strval.h"
#include "repair/repair_damage.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/message_line.h"
#include "shell/printer_output.h"
#include "shell/prompts.h"
#include "shell/report_page.h"
#include "shell/screen_rows.h"

namespace kav {
namespace {

// One page: the heading, the batch in expanded print, its lines from row 5
// (a long batch runs on past the page length) and the total under them.
void PrintBatch(Session& s, Table& history, const BatchTotal& batch, int page) {
  PRTITLE(s, "", page);
  Say(s, 4, 0, s.PEXP + "Batchid " + STR(static_cast<double>(batch.BATID), 5, 0) + s.XPEXP);
  int row = 5;
  int number = 1;
  for (uint32_t recno : batch.lines) {
    history.Goto(recno);
    const TransactionLine line = TransactionLine::Read(history);
    Say(s, row++, 0,
        s.XPCOM + STR(number++, 3, 0) + " " + s.PCOM + line.TRNLEDGER + " " + line.TRNTYPE + " " +
            DTOC(line.TRNDATE, s.date_style) + " " + line.TRNREF + " " + line.TRNNARR1 +
            line.TRNNARR2 + " " + EXPACC(line.TRNACC) + " " + STR(line.TRNAMT, 11, 2));
  }
  Say(s, row, 0, s.XPCOM + "total " + STR(batch.total, 11, 2));
}

// A page of what the check of the audit trail found: the batches whose lines
// no longer match their seal, and the line of each, and what else broke.
void PrintTrail(Session& s, const TrailVerdict& trail, int page) {
  PRTITLE(s, "", page);
  Say(s, 4, 0, s.PEXP + "Audit trail" + s.XPEXP);
  int row = 5;
  for (const std::string& line : VerdictLines(trail)) Say(s, row++, 0, s.XPCOM + line);
}

}  // namespace

void DOCTRNCK(Session& s, std::string_view name) {
  MENUT(s, std::string(name) + " - TRANSACTION REPORT");
  if (RefusedForDamage(s, {s.files.BATFILE, s.files.TRNFILE})) return;
  s.screen.Say(20, 1, "This will produce a report listing transactions that don't add to zero");
  if (!GETYN(s, "Continue")) {
    ClearBoxRow(s, 10);
    return;
  }
  try {
    Table batches = Table::Open(s.dir, s.files.BATFILE);
    Table history = Table::Open(s.dir, s.files.TRNFILE);
    const std::vector<BatchTotal> unbalanced = OutOfBalanceBatches(batches, history);
    // A ledger that has made no change since it had a trail has none to check.
    TrailVerdict trail;
    try {
      trail = VerifyTrail(s);
    } catch (const KavError& e) {
      // A trail that cannot be read does not keep the batches from print.
      trail.present = true;
      trail.damage = e.what();
    }
    const bool trail_broken = trail.present && !trail.whole();
    if (!unbalanced.empty() || trail_broken) {
      PrinterOutput output(s);
      int page = 1;
      for (const BatchTotal& batch : unbalanced) {
        SetColour(s, s.INFO);
        s.screen.Say(10, 35, "Batch id " + STR(static_cast<double>(batch.BATID), 5, 0));
        SetColour(s, s.NORMAL);
        PrintBatch(s, history, batch, page++);
      }
      if (trail_broken) PrintTrail(s, trail, page++);
      Eject(s);
      output.Close();
    }
    ClearBoxRow(s, 10);
    if (unbalanced.empty() && !trail_broken) {
      ERRLST(s, "Every batch adds up to zero: nothing printed");
    } else if (unbalanced.empty()) {
      ERRLST(s, "Audit trail not whole: " + std::to_string(trail.broken_seals.size()) +
                    " batch(es) no longer match their seal: printed");
    } else {
      ERRLST(s, std::to_string(unbalanced.size()) + " batch(es) do not add up to zero" +
                    (trail_broken ? "; audit trail not whole" : "") + ": printed");
    }
  } catch (const KavError& e) {
    ClearBoxRow(s, 10);
    ReportFailure(s, "Check not printed: ", e);
  }
}

}  // namespace kav
