// The batch register: the batch screen the four entry menus share (Accept,
// Modify or Quit on a numbered batch) and the batch remembered per type in
// BKYFILE. The changes it asks for (creating and closing a batch, replacing
// a reference's lines) and their invariants are ledger/batches.h; the
// screens show what those refuse on the message line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/batches.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"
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

enum class SaveOutcome { kStored, kDiscarded, kFailed };

// The save rule: when CHANGED is set and both TOTALAMT and the lines of
// `work` add up to zero, the lines of `ref` in batch BATCHID are replaced in
// `lines` by those of `work` (ReplaceReference, with `also` and `also_reads`
// as it takes them); otherwise nothing is written. `work` is closed in every
// case. A refusal or a failure is reported on the message line and changes
// nothing (kFailed).
SaveOutcome SaveReference(Session& s, Table& lines, std::optional<Table>& work, int BATCHID,
                          std::string_view ref, Money TOTALAMT, bool CHANGED,
                          const std::function<void()>& also = {},
                          const std::vector<const Table*>& also_reads = {});

}  // namespace kav
