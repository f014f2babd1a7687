// Posting: one closed batch at a time is carried into the ledger's balances,
// its bank lines into the banks' unpresented totals and the reconciliation
// items (the posting screen and its report are entry/posting.h).
//
// Invariants, and the one function that keeps each:
//  - a batch is posted whole or not at all: every balance, bank total and
//    reconciliation item of its lines, BATPOST with BATDATEPST, and SYSUNPOST
//    - 1 are one change (PostBatch, in a kav::Transaction);
//  - a line moves each distinct chart record above it once: its account,
//    sub-heading and heading as BalanceCodes names them (PostLine);
//  - only a closed, unposted batch is posted, so no batch is posted twice:
//    NotPostable is asked by the screen and again by PostBatch inside its
//    transaction, where nothing can change the batch meanwhile;
//  - nothing is posted from or into a damaged table (PostBatch, through
//    DamageNotice): a history whose count hides lines would mark the batch
//    posted without them;
//  - a batch's lines are found through the history's batch index, not by
//    reading the history (ReadBatchLines).
#pragma once

#include <string>
#include <vector>

#include "ledger/books.h"
#include "ledger/transaction_line.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/date.h"
#include "platform/values/error.h"
#include "platform/values/refusal.h"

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
  static PostingTables Open(const Books& books);
};

// One line of a batch as posted.
struct PostedLine : TransactionLine {
  // The first chart record of the line that was not there (its account,
  // sub-heading or heading); the balance updates from it on were skipped.
  // Empty when every record was found.
  std::string missing;
};

// The lines of batch BATCHID in `history`, in record order. The history is
// opened on its batch index (as PostingTables::Open does): only the batch's
// lines are read.
std::vector<PostedLine> ReadBatchLines(Table& history, int BATCHID);

// Why batch BATCHID of `batches` cannot be posted, in the posting screen's
// words: "Invalid batch number", "Batch has already been posted" or "Batch
// has not been closed". No refusal when it can be; `batches` is left on it.
Refusal NotPostable(Table& batches, int BATCHID);

struct [[nodiscard]] PostOutcome {
  Refusal refusal;                // why nothing was posted
  std::vector<PostedLine> lines;  // the lines as posted
};

// A chart balance that no longer fits ACCBAL: only on a ledger made while
// balances were narrower. The batch is not posted; rebuilding the balances
// with the wider fields lets it be.
class BalanceOverflow : public KavError {
 public:
  BalanceOverflow(const std::string& table, const std::string& code)
      : KavError(ErrorKind::kDatabase, table, "balance of " + code + " does not fit ACCBAL"),
        account(code) {}
  std::string account;
};

// Posts batch BATCHID: every line through PostLine into the tables of `t`,
// and the batch marked posted on BATDATEPST with SYSUNPOST - 1, all as one
// change. Inside that change it first refuses, with nothing written, a
// damaged table of `t` (DamageNotice) and a batch NotPostable names. Throws
// BalanceOverflow or KavError, with every table as it was, when something
// cannot be written.
PostOutcome PostBatch(const Books& books, PostingTables& t, int BATCHID, Date BATDATEPST);

}  // namespace kav
