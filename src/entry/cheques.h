// Cheque requisitions (main menu G): the cheque batch screen (type C) with its
// default bank, and the entry screen, where a requisition is one cheque
// number of one of the bank's books. Its bank line credits the bank's ledger
// account (entered as a positive amount); its grid lines debit the accounts
// paid. Storing a requisition marks its number "W" in the book's use map, so
// no other batch can write the same cheque.
#pragma once

#include <string>

#include "entry/batch_register.h"
#include "entry/deposits.h"
#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav {

// Main-menu function G: the batch screen UPPER(CHK_ID) " REQUISITION BATCHES".
void CHECK(Session& s);

// The cheque entry screen and VCHKREF. Opens the cheque books (CHKFILE)
// for as long as it runs.
class ChequeEntry : public BankLineEntry {
 public:
  ChequeEntry(Session& s, BatchTables& t, int BATCHID, std::string DAT, int BANK,
              std::string BANKACC);

  // Validation of a cheque number: a requisition already in the batch opens
  // as it is. A new one needs write access ("Enquire only, cannot create"),
  // a book of bank BANK holding the number ("Ref not valid " CHK_ID
  // " number") whose map has it free (CHK_ID " has been used"); it then gets
  // its bank line and "New " CHK_ID is shown on row 24. On success `work`
  // holds the requisition, bank line first.
  bool VCHKREF(int CHECKNUM);

 protected:
  bool ReadReference() override;
  // Marks the cheque "W" at its place in its book's map.
  void OnStore() override;
  std::vector<const Table*> AlsoReads() const override { return {&books_}; }

 private:
  // Makes current the book of bank BANK that holds `number`.
  bool FindBook(int number);

  Table books_;  // CHKFILE
  int CHKNUM = 0;
};

// The entry screen of open cheque batch BATCHID dated DAT, whose new
// requisitions are cheques of bank BANK with ledger account BANKACC.
void CHKENTRY(Session& s, BatchTables& t, int BATCHID, const std::string& DAT, int BANK,
              const std::string& BANKACC);

}  // namespace kav
