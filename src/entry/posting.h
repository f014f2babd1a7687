// The posting screen: it lists the batches waiting, posts the one typed
// through PostBatch (ledger/posting.h, where the invariants of posting are
// kept) and prints a posting report for it.
#pragma once

#include <string>
#include <vector>

#include "ledger/posting.h"
#include "shell/session.h"

namespace kav {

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
