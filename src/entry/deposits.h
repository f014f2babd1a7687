// Bank deposits (main menu F): the deposit batch screen (type D) with its
// default bank, and the entry screen, where a deposit is one reference whose
// first line, the bank line edited in the header row, debits the bank's
// ledger account and whose grid lines credit the accounts the money came
// from. The default bank and the header-row screen serve cheque requisitions
// too (cheques.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/batch_register.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"
#include "shell/session.h"

namespace kav {

// Main-menu function F: the batch screen "BANKING BATCHES".
void DEPOSIT(Session& s);

// ---- The default bank of a deposit or cheque batch screen ------------------

// Bank XBNKID of `banks` (BNKFILE): its ledger account becomes BANKACC and
// its text (expanded account, a blank, description) BANKDESCRI, shown at
// 14, 30. False with "Bank not defined" when the list lacks it.
bool VBANKID(BatchScreen& b, Table& banks, int XBNKID);
// Asks for BANKID at 14, 27 (checked by VBANKID); Esc sets it to 0 and
// leaves the account and text as they were.
void GETBNKID(BatchScreen& b, Table& banks);
// The check on Accept: true when BANKID names a bank of the list, whose
// account and text are then taken afresh, and that account is in the chart;
// otherwise false with "Bank not defined" (or, for an account the chart
// lacks, a line naming it), so that no bank line is written for bank 0, a
// stale account or one posting could not reach.
bool BankDefined(BatchScreen& b, Table& banks);
// TRNBANK of the first line of batch BATCHID in ATNFILE; 0 without lines.
int FirstLineBank(BatchScreen& b);

// ---- The entry screen of a reference with a bank line ------------------------

// The private variables of DEPENTRY and CHKENTRY and their common loop: the
// reference prompt, the bank line edited in the header row (record 1 of
// TEMPTRN), the grid from record 2, and the save rule. Amounts on the header
// row are the bank line's TRNAMT times `sign` (1 for deposits, -1 for
// cheques, whose bank line is a credit entered as a positive amount).
class BankLineEntry {
 public:
  struct Kind {
    std::string title;     // through MENUT
    std::string RETSCN;    // the grid's quit text
    std::string XTRNTYPE;  // "D" or "C"
    int sign = 1;
    std::string blank_ref;  // REF before any reference is chosen
  };
  BankLineEntry(Session& s, BatchTables& t, int BATCHID, std::string DAT, int BANK,
                std::string BANKACC, Kind kind);
  virtual ~BankLineEntry() = default;
  BankLineEntry(const BankLineEntry&) = delete;
  BankLineEntry& operator=(const BankLineEntry&) = delete;

  // Runs the screen until Esc at the reference prompt.
  void Run();

 protected:
  // The reference prompt at 7, 6: false on Esc; otherwise REF holds the
  // reference (6 characters) and `work` its lines, the bank line first.
  virtual bool ReadReference() = 0;
  // Done in the same change that stores the reference.
  virtual void OnStore() {}
  // The tables OnStore reads, refused when damaged like the lines.
  virtual std::vector<const Table*> AlsoReads() const { return {}; }
  // Appends the bank line of a new reference to `work`.
  void AppendBankLine();

  Session& s;
  BatchTables& t;
  const int BATCHID;
  const std::string DAT;
  const int BANK;
  const std::string BANKACC;
  const Kind kind_;

  std::string REF;
  Money AMT;
  Money OLDAMT;
  Money XTOTALAMT;
  std::string NARR1;
  std::string NARR2;
  bool CHANGED = false;
  std::optional<Table> work;  // TEMPTRN

 private:
  bool EditBankLine();
  void ShowBankLine();
};

// The deposit entry screen and VDEPREF.
class DepositEntry : public BankLineEntry {
 public:
  DepositEntry(Session& s, BatchTables& t, int BATCHID, std::string DAT, int BANK,
               std::string BANKACC);

  // Validation of a deposit reference: false with "Invalid format deposit
  // reference" for a blank reference, "000000" or a character outside
  // VALCHAR, and with "Enquire only, cannot create" for a new one without
  // write access. Otherwise `work` holds the deposit, for a new one its bank
  // line on bank BANK and account BANKACC with amount 0.
  bool VDEPREF(std::string_view XDEPNUM);

 protected:
  bool ReadReference() override;
};

// The entry screen of open deposit batch BATCHID dated DAT, whose new
// deposits go to bank BANK with ledger account BANKACC.
void DEPENTRY(Session& s, BatchTables& t, int BATCHID, const std::string& DAT, int BANK,
              const std::string& BANKACC);

}  // namespace kav
