// Cheque books (banking menu B) and the unused-numbers report (C). A book is
// a range of at most 250 consecutive cheque numbers of one bank with a use
// map, one character per number: blank while unused, "W" once cheque entry
// has written it. Books of one bank never share a number, and only a book
// with no number used is ever deleted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ledger/cheque_book.h"
#include "platform/storage/dbf_table.h"
#include "shell/report_frame.h"
#include "shell/session.h"

namespace kav {

// Runs the cheque-book screen until Quit, then closes its tables.
void ENTCHECK(Session& s);

// The screen's private variables and the checks of its three fields; the
// option in s.OPT decides what VCHK2 accepts.
struct ChequeBooks {
  explicit ChequeBooks(Session& s);
  void Run();

  // The bank field: false with "Missing bank" for a bank not in the list;
  // otherwise its description is shown beside the number.
  bool VCHKBNK(int number);
  // The first-number field: false with "Invalid <word> number" when negative.
  bool VCHK1(int first);
  // The last-number field: the range FIRSTCH_QU to `last` must be a valid
  // book; under Add it may share no number with a book of the bank, under
  // Delete it must lie inside one unused book, which becomes the one Delete
  // removes. False after the message.
  bool VCHK2(int last);

  int BANKNUMBER = 0;
  int FIRSTCH_QU = 0;
  int LASTCH_QUE = 0;
  bool FIN = false;

 private:
  bool EnterBook();
  void Show();
  void Enquire();
  void AddBook();
  void DeleteBook();
  bool FindBank(int number);

  Session& s_;
  Table books_;        // CHKFILE, in record order
  Table banks_;        // BNKFILE
  uint32_t book_ = 0;  // the book VCHK2 found for Delete
};

// The unused-numbers report: asks for a range of banks and of last numbers,
// then prints, bank by bank and book by book, every run of consecutive
// unused numbers of the books selected, through the print spool.
void CHKNUREP(Session& s);

// What the unused-numbers report is run on: the banks, and the range the
// last number of a book must lie in, bounds included.
struct UnusedChequeRanges {
  int BANK1 = 0, BANK2 = 99;
  int CHK1 = 0, CHK2 = 999999;
};
UnusedChequeRanges DefaultUnusedChequeRanges();
// The report's prompts ("BANK" / "to", the word for cheques / "to"), bound
// to `r`, which must outlive them; each pair is a range.
std::vector<ReportPrompt> UnusedChequePrompts(const Session& s, UnusedChequeRanges& r);
// The frame values: the screen title and the confirmation given.
ReportSpec UnusedChequeSpec(const std::string& title, const std::string& question);

// Selects the books of `r` (work index TEMP, erased after) and prints their
// runs of unused numbers; output must be on the printer. Nothing is printed,
// not even a form feed, when no book has an unused number.
void PrintUnusedCheques(Session& s, const UnusedChequeRanges& r);

}  // namespace kav
