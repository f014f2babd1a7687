// The account screen (main menu C): the posting accounts of the ledger chart,
// each under an existing main heading and sub-heading, with its description,
// type and the budget account it reports against. Balances are shown, never
// edited; an account any transaction line refers to is not deleted, and
// deleting one takes with it the budget-chart record that adding it made.
#pragma once

#include <string>
#include <string_view>

#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav {

// Runs the account screen until Quit, then closes its tables.
void ACCMOD(Session& s);

// What the account screen shows of one account.
struct AccountShown {
  std::string XACCNUM;  // the compact code on screen
  std::string ACC1, ACC2, ACC3;
  std::string DESCRIPTIO;
  std::string RLEVEL = " ";
  std::string ATYPE = " ";
  std::string TACC;    // the budget account to store, compact
  std::string BUDACC;  // the budget account in screen form
};

// The screen's private variables and the procedures that share them. Both
// charts are open, with their account-number index, while it lives; the
// ledger chart is the one searched and stepped.
struct AccountModifications : AccountShown {
  explicit AccountModifications(Session& s);
  void Run();

  // The heading part: its main heading must exist; sets RLEVEL from it.
  bool VACC1(std::string_view ACC);
  // The sub-heading part (with ACC1): its sub-heading record must exist
  // ("00": the main heading itself).
  bool VACC2(std::string_view ACC);
  // The account part (with ACC1, ACC2, the option): sets TACC and BUDACC;
  // for Change, Delete and Enquire loads the existing account.
  bool VACC3(std::string_view ACC);
  // The budget account in screen form: no blank, held by the budget chart.
  // On Add the account's own code is accepted when the budget chart lacks
  // it: saving the account adds it there. Sets TACC.
  bool CHKBUDACC(std::string_view ACC);
  // Steps DIRECTION (1 or -1) to the next posting account, or the end.
  void ACCMOVE(int DIRECTION);

  // Appends the account on screen to the ledger chart, and to the budget
  // chart when it is its own budget account and that chart lacks it; both
  // or neither (KavError out, both charts as they were).
  void AddAccount();

  int LASTKEY = 0;
  bool FIN = false;
  std::string MENUTITLE = "SYSTEM";

 private:
  // The shown fields as one whole: kept before an option, put back when it is
  // left with Esc, so that no field can be forgotten on the way.
  AccountShown Save() const { return *this; }
  void Restore(const AccountShown& shown) { static_cast<AccountShown&>(*this) = shown; }
  bool EnterAccount();
  void Browse(int direction);
  void Split();
  void Show();
  void CarryOut();
  void ChangeAccount();
  void DeleteAccount();
  // True when the budget chart's record of `code` is only the mirror that
  // AddAccount made: its own budget account, no budget amount, and no other
  // ledger account reports against it. A budget record the import brought
  // (an amount, or others reporting against it) is the budget's own and stays.
  bool HasOnlyItsMirror(const std::string& code);

  Session& s_;
  Table ledger_;          // ACCFILE
  Table budget_;          // BUDFILE
  bool altered_ = false;  // the detail form changed a field
};

}  // namespace kav
