// The batch register: the batch screen the four entry menus share (Accept,
// Modify or Quit on a numbered batch), the batch remembered per type in
// BKYFILE, and the changes that move a batch and its lines through their life:
// created (open, lines in ATNFILE), closed (lines in TRNFILE), then posted.
//
// Invariants, and the one function that keeps each:
//  - a batch is created whole: its BATFILE record and SYSUNPOST + 1 are one
//    change (CreateBatch);
//  - a closed batch has no line left in ATNFILE and all of them in TRNFILE:
//    BATCLOSED, the copy and the removal are one change, made only while the
//    batch is still open when that change begins (CloseBatch);
//  - a reference in ATNFILE always adds up to zero: its lines are replaced
//    only from a changed, balanced TEMPTRN, in one change (SaveReference);
//  - no batch is made and no line moved or replaced in a damaged table
//    (CreateBatch, CloseBatch, SaveReference, through DamageNotice);
//  - a line of ATNFILE that does not read is named by its own table and
//    record, never by the work table it would be copied to (LoadReference).
// Each change runs in a kav::Transaction: a failure half-way leaves every
// table as it was, and the screens report it on the message line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/date.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"
#include "shell/refusal.h"
#include "shell/session.h"

namespace kav {

// The tables a batch screen opens for its entry screens; closed with it.
struct BatchTables {
  Table chart;    // ACCFILE, ordered by account number
  Table batches;  // BATFILE, ordered by BATID
  Table lines;    // ATNFILE, the lines of open batches
  static BatchTables Open(Session& s);
};

// The title of the batch screen of a type letter ("J", "D", "C", "P").
std::string BatchScreenTitle(const Session& s, std::string_view type);

class BatchScreen {
 public:
  // What the types add to the common screen. `enter` runs the entry screen
  // of the type on the accepted batch (required). `after_modify` settles the
  // default bank once Modify has accepted a number (deposits and cheques).
  // `ready`, when set, is asked on Accept once the batch number has passed
  // its checks and before a new batch is created; false (after its own
  // message) refuses the Accept with nothing written.
  struct Hooks {
    std::function<void(BatchScreen&)> enter;
    std::function<void(BatchScreen&)> after_modify;
    std::function<bool(BatchScreen&)> ready;
  };

  // Opens the tables and loads the remembered batch of `type` (BATINIT).
  BatchScreen(Session& s, std::string_view type, Hooks hooks);

  // The Accept/Modify/Quit loop; on Quit offers to close the batch, then
  // remembers it (BATEXIT).
  void Run();

  // The batch screen's named procedures, on its variables.
  void BATINIT();
  void BATEXIT();
  // Validation of the number typed under Modify: false (with the message) for
  // a closed batch, one of another type, or a new one without write access.
  bool VBAT(int number);
  // True when a problem was reported and the batch is not to be entered;
  // creates the batch when it is new.
  bool CHKBATCHID();
  // Creates batch BATCHID of type BTYPE dated BATCHDATE; false, with the
  // error on the message line, when it could not be written (nothing is).
  bool CREATEBAT(std::string_view BTYPE);
  void BTYPERR();
  // Asks "Close Batch (Y/N) ?" for an open batch with write access, and on Y
  // closes it.
  void BATQUIT();

  // Draws the title, the labels and (deposits, cheques) the bank row.
  void Draw();
  // The batch number and date, and the bank row where the type has one.
  void ShowBatch();

  Session& s;
  BatchTables t;
  std::string MASTERTYPE;
  int BATCHID = 0;
  std::string BATCHDATE = std::string(8, ' ');
  int BANKID = 0;
  std::string BANKACC = std::string(8, ' ');
  std::string BANKDESCRI = std::string(36, ' ');
  bool REDRAW = true;
  std::string MENUTITLE = "SYSTEM";

 private:
  bool HasBankRow() const { return MASTERTYPE == "D" || MASTERTYPE == "C"; }
  Hooks hooks_;
};

// The batch screen's words for a batch not of `type` ("Not a deposit batch").
std::string NotOfTypeMessage(const Session& s, std::string_view type);

// Appends batch BATCHID (type BTYPE, dated BATDATE, open and unposted) to
// BATFILE and adds one to SYSUNPOST of the ledger's system record, as one
// change. Inside that change it first refuses, with nothing written, a
// damaged table (DamageNotice) and a number BATFILE already holds: the
// screen's words for a batch of another type (NotOfTypeMessage), "Batch
// closed", or "Batch number in use" for an open batch of the same type.
// Throws KavError, with nothing changed, when it cannot be written.
Refusal CreateBatch(Session& s, Table& batches, int BATCHID, std::string_view BTYPE,
                    Date BATDATE);

// Closes batch BATCHID: sets BATCLOSED and moves its lines from `lines`
// (ATNFILE) to TRNFILE, as one change. Inside that change it first refuses,
// with nothing written, a damaged table (DamageNotice) and a batch already
// closed or posted ("Batch has been closed"). Throws KavError, with nothing changed,
// when it cannot be written or the batch does not exist.
Refusal CloseBatch(Session& s, Table& batches, Table& lines, int BATCHID);

// The work table of the one reference being edited.
inline constexpr std::string_view kWorkLines = "TEMPTRN";
inline constexpr std::string_view kWorkLinesFile = "temptrn.dbf";

// Copies the lines of batch BATCHID whose TRNREF is `ref` (padded to 6) from
// `lines` into a new TEMPTRN, replacing any earlier one, and opens it in
// `work`. An empty TEMPTRN means a new reference. A line copied whose fields
// do not read (asterisks in TRNAMT) throws KavError naming `lines` and its
// record, in at most 79 columns.
void LoadReference(Session& s, Table& lines, int BATCHID, std::string_view ref,
                   std::optional<Table>& work);

enum class SaveOutcome { kStored, kDiscarded, kFailed };

// The save rule: when CHANGED is set and both TOTALAMT and the lines of
// `work` add up to zero, the lines of `ref` in batch BATCHID are replaced in
// `lines` by those of `work`, with `also` (say, marking a cheque as written
// in `also_reads`) in the same change; otherwise nothing is written. `work`
// is closed in every case. Inside the change it first looks at batch BATCHID
// in BATFILE again: a batch closed or posted since the screen accepted it
// ("Batch has been closed"), a damaged `lines`, BATFILE or `also_reads`
// table (DamageNotice), or a failure, is reported on the message line and
// changes nothing (kFailed).
SaveOutcome SaveReference(Session& s, Table& lines, std::optional<Table>& work, int BATCHID,
                          std::string_view ref, Money TOTALAMT, bool CHANGED,
                          const std::function<void()>& also = {},
                          const std::vector<const Table*>& also_reads = {});

// A KavError as one line for the message line, after `what`.
void ReportFailure(Session& s, std::string_view what, const std::exception& e);

}  // namespace kav
