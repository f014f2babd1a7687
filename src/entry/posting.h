// Posting: one closed batch at a time is carried into the ledger's balances,
// its bank lines into the banks' unpresented totals and the reconciliation
// items, and a posting report is printed for it.
//
// Invariants, and the one function that keeps each:
//  - a batch is posted whole or not at all: every balance, bank total and
//    reconciliation item of its lines, BATPOST with BATDATEPST, and SYSUNPOST
//    - 1 are one change (PostBatch, in a kav::Transaction);
//  - a line moves each distinct chart record above it once: its account,
//    sub-heading and heading as BalanceCodes names them (PostBatch);
//  - only a closed, unposted batch is posted, so no batch is posted twice:
//    NotPostable is asked by VBATNUM on the screen and again by PostBatch
//    inside its transaction, where nothing can change the batch meanwhile;
//  - nothing is posted from or into a damaged table (PostBatch, through
//    DamageNotice): a history whose count hides lines would mark the batch
//    posted without them;
//  - the history is read once per batch (ReadBatchLines).
#pragma once

#include <string>
#include <vector>

#include "platform/values/date.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"
#include "ledger/transaction_line.h"
#include "shell/refusal.h"
#include "shell/session.h"

namespace kav {

// The tables posting reads and changes, opened once with the indexes that
// must follow its changes.
struct PostingTables {
  Table history;   // TRNFILE, record order
  Table chart;     // ACCFILE by account number
  Table batches;   // BATFILE by batch number
  Table system;    // SYSFILE
  Table banks;     // BNKFILE
  Table cheques;   // BRCFILE, items of cheque lines
  Table deposits;  // BRDFILE, items of every other bank line
  static PostingTables Open(Session& s);
};

// One line of a batch as posted.
struct PostedLine : TransactionLine {
  // The first chart record of the line that was not there (its account,
  // sub-heading or heading); the balance updates from it on were skipped.
  // Empty when every record was found.
  std::string missing;
};

// The lines of batch BATCHID in `history`, in record order, in one pass.
std::vector<PostedLine> ReadBatchLines(Table& history, int BATCHID);

// Why batch BATCHID of `batches` cannot be posted, in the posting screen's
// words: "Invalid batch number", "Batch has already been posted" or "Batch
// has not been closed". No refusal when it can be; `batches` is left on it.
Refusal NotPostable(Table& batches, int BATCHID);

struct [[nodiscard]] PostOutcome {
  Refusal refusal;                // why nothing was posted
  std::vector<PostedLine> lines;  // the lines as posted
};

// Posts batch BATCHID: adds every line to its chart records, bank lines to
// their bank's totals (types C and D) and to BRCFILE (type C) or BRDFILE as
// items, and marks the batch posted on BATDATEPST with SYSUNPOST - 1, all as
// one change. Inside that change it first refuses, with nothing written, a
// damaged table of `t` (DamageNotice) and a batch NotPostable names. Throws
// KavError, with every table as it was, when something cannot be written.
PostOutcome PostBatch(Session& s, PostingTables& t, int BATCHID, Date BATDATEPST);

// The screen "POST TRANSACTIONS" and the variables its validation shares.
class PostingScreen {
 public:
  // Opens the tables; the caller has checked the printer.
  explicit PostingScreen(Session& s);

  // Lists the unposted batches, asks for one, posts it and prints its report,
  // until Esc at the batch prompt. A damaged table is named once at the start.
  void Run();
  // Posts batch XBATID, which VBATNUM accepted, and prints its report; a
  // refusal or a failure is shown on the message line.
  void Post(int XBATID);
  // The list on rows 8 to 17, ten to a row, closed batches in INFO; "More
  // Batches have been closed" at 18, 25 when they do not all fit.
  void ListBatches();
  // Validation of the batch number: false, after its message, for a batch
  // that does not exist, is posted, is open, or a user without write access;
  // true sets BATCHDATE to the batch's date.
  bool VBATNUM(int XBATID);

  Session& s;
  PostingTables t;
  std::string BATCHDATE;
};

// The posting screen until Esc; returns at once, after the message of
// NOPRINTER, when the printer is not ready.
void POSTTRN(Session& s);

}  // namespace kav
