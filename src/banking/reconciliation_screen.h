// Bank reconciliation (banking menu G): the user picks a bank, types the
// balance of the bank statement and marks the cheques, deposits and direct
// debits the statement shows as presented, until the discrepancy is nil.
//
// The arithmetic, on exact cents:
//   NEXTBAL     = BANKBAL - UNCH_QUE - UNDEPOSIT   (what the statement should show)
//   discrepancy = NEXTBAL - STATEAMT
// Marking an item presented takes its amount out of its total (UNCH_QUE for
// cheques and direct debits, UNDEPOSIT for deposits); marking it back adds
// it again.
//
// Invariant: every toggle changes the item and its bank's total in one
// Transaction (MarkPresented), so the bank record agrees with the flags
// whenever the program stops.
#pragma once

#include <optional>
#include <string>

#include "banking/item_view.h"
#include "ledger/line_posting.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"
#include "shell/session.h"

namespace kav {

// Runs the reconciliation screen until Quit (or Esc at the bank), then
// closes its tables.
void CHKCHNG(Session& s);

// The screen's private variables and its options.
struct BankReconciliation {
  // Opens the bank list, the three item tables on their indexes and the chart.
  explicit BankReconciliation(Session& s);
  BankReconciliation(const BankReconciliation&) = delete;
  BankReconciliation& operator=(const BankReconciliation&) = delete;

  void Run();

  // The Bank option: asks for a bank until one exists; reads its totals and
  // ledger balance, shows its unpresented items of the current kind and asks
  // for the statement amount. False on Esc.
  bool ChooseBank();
  // Shows the next item of the view, wrapping round after the last; just
  // after the view is set up, the first item itself.
  void Next();
  // Toggles the presented flag of the item shown, in the item and in the
  // bank record together.
  void Status();
  // Reads the statement amount.
  void Amount();
  // Chooses the kind of item (deposits, cheques, direct debits) and the view
  // (all, presented, unpresented); Q leaves both as they were.
  void GETMODE();
  // Find an item of the bank by cheque number, deposit reference or
  // narration; the item found becomes the current one.
  void CHKSEL();
  void DEPSEL();
  void DBSEL();

  int THEBANK = 0;
  Money BANKBAL, UNCH_QUE, UNDEPOSIT, NEXTBAL, STATEAMT;
  std::string MODE = "C";     // C cheques, D deposits, B direct debits
  std::string SUBMODE = "U";  // U unpresented, P presented, blank all
  std::string MODESTR;        // the item label of row 8
  bool SCNCHG = false;        // the view is new: Next shows its first item

 private:
  ItemView& View();
  ItemTable Kind() const;
  std::string ModeWord() const;
  std::string ModeText() const;
  ItemsShown Shown() const;
  void SetUpView();
  void DrawWorkingScreen();
  void ShowBalances();
  void ShowDiscrepancy();
  void ShowItem();
  void ShowStatus();
  void BlankItemRow();
  // The messages of a search that found an item outside the view; false
  // after the message when the item cannot be taken.
  bool TakesFound(const std::string& noun);
  // Moves the view to the item of `key` ("<noun> not found" when there is
  // none) if TakesFound allows it; otherwise the view stays where it stood.
  bool GoToFound(const std::string& key, const std::string& noun);
  // A search refused the reference typed: it stands alone on the item row,
  // with no narration, amount, date or status of another item beside it,
  // while the search asks again.
  void ShowRefused(const std::string& ref);
  // The current item, or a blank item row when the view stands on none.
  void ShowCurrent();

  Session& s_;
  Table banks_;     // BNKFILE, in record order
  Table cheques_;   // BRCFILE by bank and number
  Table deposits_;  // BRDFILE by bank and reference
  Table debits_;    // BRBFILE by bank and narration whatever its case
  Table chart_;     // ACCFILE by account number
  ItemView cheque_view_{cheques_};
  ItemView deposit_view_{deposits_};
  ItemView debit_view_{debits_};
};

}  // namespace kav
