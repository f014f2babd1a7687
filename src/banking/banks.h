// The bank list (banking menu A): the banks of the ledger, each with its own
// account and sorting codes and the ledger account, an asset or liability
// account, that carries its book balance. A bank still named by a
// transaction line or an employee is never deleted.
#pragma once

#include <string>
#include <string_view>

#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav {

// Runs the bank list screen until Quit, then closes its tables.
void BANK(Session& s);

// What the bank list shows of one bank.
struct BankShown {
  int BANKNUMBER = 0;
  std::string BANKDESCRI = std::string(25, ' ');
  std::string BANKACCEXT = std::string(7, ' ');
  std::string BANKACCINT = std::string(8, ' ');
  std::string BANKSORT = std::string(8, ' ');
  std::string ACCNUM;  // the ledger account in screen form, EXPACC(BANKACCINT)
};

// The screen's private variables and the checks that share them. The option
// in s.OPT decides what the checks accept.
struct BankList : BankShown {
  explicit BankList(Session& s);
  void Run();

  // The number field: false for 0 or less (silently), for a new number
  // except under Add ("Missing bank"), and for an existing one under Add
  // ("Bank exists already"). An existing bank's fields are loaded.
  bool VBNKNUM(int number);
  // The ledger-account field (screen form): false with "Missing " TASKID
  // " account" when the chart lacks it, and when it is neither an asset nor
  // a liability account.
  bool VBNKACC(std::string_view account);

  // The changes; each is whole or not at all (KavError out, table as it was).
  void AddBank();
  void ChangeBank();
  // False, after the message, when a transaction line or an employee names
  // the bank; otherwise the bank is deleted and the table packed.
  bool DeleteBank();

  int LASTKEY = 0;
  bool FIN = false;

 private:
  // The shown fields as one whole: kept before an option, put back when it is
  // left with Esc, so that no field can be forgotten on the way.
  BankShown Save() const { return *this; }
  void Restore(const BankShown& shown) { static_cast<BankShown&>(*this) = shown; }
  bool EnterBank();
  void Browse(int direction);
  void Show();
  void Load();
  bool FindBank(int number);
  bool Names(Table& table, std::string_view field, int number);

  Session& s_;
  Table chart_;  // ACCFILE by account number
  Table banks_;  // BNKFILE, in record order
};

}  // namespace kav
