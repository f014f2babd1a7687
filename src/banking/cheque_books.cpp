/*
 * Lets the user give a bank a book of cheque numbers, take an unused book away or page through a
 * bank's books, and prints the runs of numbers not yet used. On the screen, EnterBook reads the
 * bank and the range through the field checks, and a change is made only with a range they accept;
 * the check for Delete also picks the record that DeleteBook removes. The report first copies the
 * chosen books into memory and then prints from that copy, with the table already closed.
 */
#include "banking/cheque_books.h"

#include <algorithm>
#include <vector>

#include "banking/item_text.h"
#include "ledger/bank_record.h"
#include "platform/values/error.h"
#include "platform/terminal/keys.h"
#include "platform/values/picture.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"
#include "platform/storage/transaction.h"
#include "shell/console_io.h"
#include "shell/damaged_tables.h"
#include "shell/frame.h"
#include "shell/maintenance_loop.h"
#include "shell/printer_output.h"
#include "shell/prompts.h"
#include "shell/report_page.h"
#include "shell/report_rows.h"
#include "shell/screen_rows.h"
#include "shell/work_files.h"
#include "shell/audited_change.h"

namespace kav {
namespace {

constexpr int kValueCol = 40;
constexpr std::string_view kNumberPicture = "999999";

int BankOf(const Table& book) { return static_cast<int>(book.Int("CHKBANK")); }
int FirstOf(const Table& book) { return static_cast<int>(book.Int("CHKFIRST")); }
int LastOf(const Table& book) { return static_cast<int>(book.Int("CHKLAST")); }

}  // namespace

void ENTCHECK(Session& s) {
  ChequeBooks screen(s);
  screen.Run();
}

ChequeBooks::ChequeBooks(Session& s)
    : s_(s),
      books_(Table::Open(s.dir, s.files.CHKFILE)),
      banks_(Table::Open(s.dir, s.files.BNKFILE)) {}

void ChequeBooks::Run() {
  MENUT(s_, "BANK INFORMATION: " + UpperCp437(s_.CHK_ID) + " ENTRY");
  SetColour(s_, s_.NORMAL);
  Say(s_, 10, 27, "Bank number");
  Say(s_, 12, 19, "First " + s_.CHK_ID + " Number");
  Say(s_, 13, 20, "Last " + s_.CHK_ID + " Number");
  ReportDamage(s_, {&books_, &banks_});
  for (;;) {
    GETOPT13(s_, s_.OPT, "BANK INFORMATION");
    if (s_.OPT == "Q") break;
    if (!IsOneOf(s_.OPT, "ADE")) continue;
    // A count that hides a book would let a range be given twice.
    if (IsOneOf(s_.OPT, "AD") && ReportDamage(s_, {&books_, &banks_})) continue;
    const bool entered = EnterBook();
    Show();
    if (!entered) continue;
    try {
      if (s_.OPT == "A") {
        AddBook();
      } else if (s_.OPT == "D") {
        DeleteBook();
      } else {
        Enquire();
      }
    } catch (const KavError& e) {
      ERRLST(s_, e.what());
    }
  }
  SetColour(s_, s_.NORMAL);
}

// The form of the option; false on Esc. Add and Delete repeat it until the
// range passes its checks, which a form left early with PgDn has skipped.
bool ChequeBooks::EnterBook() {
  const bool range = IsOneOf(s_.OPT, "AD");
  ESCQUIT(s_);
  int key = 0;
  for (FIN = false; !FIN;) {
    SetColour(s_, s_.NORMAL);
    Form form = NewForm(s_);
    // The bank comes first, as VCHK2 searches the books under BANKNUMBER.
    form.Get(10, kValueCol, BANKNUMBER, "99").Valid([this] { return VCHKBNK(BANKNUMBER); });
    if (range) {
      form.Get(12, kValueCol, FIRSTCH_QU, kNumberPicture).Valid([this] {
        return VCHK1(FIRSTCH_QU);
      });
      form.Get(13, kValueCol, LASTCH_QUE, kNumberPicture).Valid([this] {
        return VCHK2(LASTCH_QUE);
      });
    }
    key = form.Read();
    if (key == kKeyEsc) break;
    // Enquiry needs no more than the bank. For Delete, running VCHK2 again here also leaves book_
    // set from the final numbers.
    FIN = !range || (VCHK1(FIRSTCH_QU) && VCHK2(LASTCH_QUE));
  }
  return key != kKeyEsc;
}

void ChequeBooks::Show() {
  SetColour(s_, s_.INFO);
  SayPic(s_, 10, kValueCol, static_cast<double>(BANKNUMBER), "99");
  SayPic(s_, 12, kValueCol, static_cast<double>(FIRSTCH_QU), kNumberPicture);
  SayPic(s_, 13, kValueCol, static_cast<double>(LASTCH_QUE), kNumberPicture);
  SetColour(s_, s_.NORMAL);
  ClearLineRow(s_, kMessageRow);
  ClearBoxRow(s_, kQuitRow);
}

bool ChequeBooks::FindBank(int number) { return LocateBank(banks_, number); }

bool ChequeBooks::VCHKBNK(int number) {
  if (!FindBank(number)) {
    ERRLST(s_, "Missing bank");
    return false;
  }
  SetColour(s_, s_.INFO);
  Say(s_, 10, 43, BankRecord::Read(banks_).BNKDESCRIP);
  SetColour(s_, s_.NORMAL);
  return true;
}

bool ChequeBooks::VCHK1(int first) {
  if (first < 0) {
    ERRLST(s_, "Invalid " + s_.CHK_ID + " number");
    return false;
  }
  return true;
}

// The checks go from the numbers alone to the table, so a search runs only on a range that is in
// order and of an allowed size. Under Delete a pass has a second result: book_ holds the record
// DeleteBook will remove.
bool ChequeBooks::VCHK2(int last) {
  const std::string& word = s_.CHK_ID;
  const int first = FIRSTCH_QU;
  if (last < 0) {
    ERRLST(s_, "Invalid " + word + " number");
    return false;
  }
  if (first > last) {
    ERRLST(s_, "Negative number of " + word + "s");
    return false;
  }
  // Both ends count: 101 to 350 is 250 numbers and passes, 101 to 351 is refused.
  if (last - first + 1 > kChequesPerBook) {
    ERRLST(s_, "Maximum of 250 " + word + "s per book exceeded");
    return false;
  }
  const int bank = BANKNUMBER;
  if (s_.OPT == "A") {
    const bool shared = books_.Locate([bank, first, last](const Table& b) {
      // Two ranges share a number when each starts no later than the other ends: 101 to 150 and
      // 150 to 199 meet in 150.
      return BankOf(b) == bank && FirstOf(b) <= last && LastOf(b) >= first;
    });
    if (shared) {
      ERRLST(s_, word + " numbers used with this bank already");
      return false;
    }
    return true;
  }
  if (s_.OPT == "D") {
    const bool found = books_.Locate([bank, first, last](const Table& b) {
      const auto holds = [&b](int n) { return FirstOf(b) <= n && n <= LastOf(b); };
      // Locate stops on the first book holding either end and leaves books_ there, for the checks
      // that follow.
      return BankOf(b) == bank && (holds(last) || holds(first));
    });
    if (!found) {
      ERRLST(s_, word + " book not defined");
      return false;
    }
    if (ChequeBook::Read(books_).AnyUsed()) {
      ERRLST(s_, word + " book has been used");
      return false;
    }
    // Both ends must lie in the book found, but they need not be its own ends: 110 to 120 also
    // names a book of 101 to 150, and DeleteBook removes that whole record.
    if (FirstOf(books_) > first || LastOf(books_) < last) {
      ERRLST(s_, word + " numbers span more than one book");
      return false;
    }
    book_ = books_.RecNo();
  }
  return true;
}

void ChequeBooks::AddBook() {
  AuditedChange change(s_, books_, BookIs(BANKNUMBER, FIRSTCH_QU),
                       "cheque book " + std::to_string(FIRSTCH_QU) + " of bank " +
                           std::to_string(BANKNUMBER));
  ChequeBook::New(BANKNUMBER, FIRSTCH_QU, LASTCH_QUE).AppendTo(books_);
  change.Commit();
}

void ChequeBooks::DeleteBook() {
  // 0 means that no book has been picked; a number past the last record has nothing to delete.
  if (book_ == 0 || book_ > books_.RecCount()) return;
  AuditedChange change(s_, books_, BookAt(s_, books_, book_),
                       "cheque book " + BookName(s_, books_, book_));
  books_.Goto(book_);
  books_.Delete();
  books_.Pack();
  change.Commit();
  // Packing renumbers the records, so the old number may now belong to another book.
  book_ = 0;
}

void ChequeBooks::Enquire() {
  const int bank = BANKNUMBER;
  const RecordPredicate of_bank = [bank](const Table& b) { return BankOf(b) == bank; };
  // The books are shown in turn on the screen alone; FIRSTCH_QU and LASTCH_QUE keep their values.
  // A bank without books leaves the numbers as Show drew them.
  for (bool more = books_.Locate(of_bank); more; more = books_.Continue()) {
    SetColour(s_, s_.INFO);
    SayPic(s_, 12, kValueCol, static_cast<double>(FirstOf(books_)), kNumberPicture);
    SayPic(s_, 13, kValueCol, static_cast<double>(LastOf(books_)), kNumberPicture);
    SetColour(s_, s_.NORMAL);
    if (!GETYN(s_, "Continue")) break;
  }
  ClearBoxRow(s_, kQuitRow);
}

// ---- The unused-numbers report ----------------------------------------------

namespace {

// A book as the report reads it: its map cut to the book's own numbers and
// closed with the end mark "X".
struct Book {
  int bank = 0;
  int first = 0;
  std::string map;
};

Book ReadBook(const Table& t) {
  Book b{BankOf(t), FirstOf(t), t.Str("CHKMAP")};
  // A book of 101 to 105 keeps 5 places of its map; a shorter map is filled with spaces, which
  // count as unused. A last number below the first gives 0, so the map is the end mark alone and
  // yields no run.
  const int length = std::clamp(LastOf(t) - b.first + 1, 0, kChequesPerBook);
  b.map.resize(static_cast<size_t>(length), ' ');
  b.map += 'X';
  return b;
}

class UnusedReport {
 public:
  UnusedReport(Session& s, const UnusedChequeRanges& r) : s_(s), r_(r) {}
  void Print(const std::vector<Book>& books);

 private:
  void Heading();
  void BankLine(int bank);

  Session& s_;
  UnusedChequeRanges r_;
  int L_ = 0;
  int PAGE_ = 1;
};

void UnusedReport::Heading() {
  const Session& s = s_;
  const std::string word = UpperCp437(s.CHK_ID);
  const std::string CHKID = ChequeColumn(s.CHK_ID);
  PRTITLE(s_, "UNUSED " + word + "S", PAGE_);
  Say(s_, 5, 0,
      "BANK " + s.PBLU + STR(r_.BANK1, 2) + s.PBLK + " to " + s.PBLU + STR(r_.BANK2, 2) + s.PBLK +
          "     " + word + " " + s.PBLU + STR(r_.CHK1, 6) + s.PBLK + " to " + s.PBLU +
          STR(r_.CHK2, 6) + s.PBLK);
  Say(s_, 7, 0, "Bank information               " + CHKID + " to " + CHKID);
  Say(s_, 8, 0, "------------------------------ ----------------");
  L_ = 9;
  ++PAGE_;
}

void UnusedReport::BankLine(int bank) {
  Table banks = Table::Open(s_.dir, s_.files.BNKFILE);
  const std::string description =
      LocateBank(banks, bank) ? BankRecord::Read(banks).BNKDESCRIP : std::string(25, ' ');
  // L_ is not moved on, so the bank's first run is printed on the same line, at columns 31 and 41.
  Say(s_, L_, 0, s_.PRED + STR(bank, 2) + " " + s_.PGRN + description + s_.PBLK);
  RowOut(s_, {"bank", std::to_string(bank), RowText(description), "", ""});
  // Back to the start of the line, so that the control strings above take
  // no column from the first run printed beside the bank.
  Say(s_, L_, 0, " ");
}

// One step at a time, as many as it takes: a page heading when the page is
// full, the bank's line before its first book, then the next run of unused
// numbers of the book, or the move to the next book.
void UnusedReport::Print(const std::vector<Book>& books) {
  // A row past the page limit makes the first step print a heading, and L_ still standing there at
  // the end means that nothing was printed and no page needs ejecting.
  const int start = s_.PAGELEN + 20;
  L_ = start;
  PAGE_ = 1;
  // No two-digit bank number equals 200, so the first book prints its bank's line.
  int LBANK = 200;
  RowColumns(s_, {"row", "bank", "description", "first", "last"});
  size_t pos = 0;
  size_t b = 0;
  while (b < books.size()) {
    if (L_ > s_.PAGELEN - 4) Heading();
    const Book& book = books[b];
    if (book.bank != LBANK) {
      L_ += 2;
      LBANK = book.bank;
      BankLine(book.bank);
      pos = 0;
    }
    // For a book from 101 with map "XX  XX", end mark included, i is 2 and j becomes 3, so 103 to
    // 104 is printed; the search goes on from 4, finds no space and moves to the next book.
    const size_t i = book.map.find(' ', pos);
    if (i == std::string::npos) {
      ++b;
      pos = 0;
      continue;
    }
    size_t j = i;
    while (book.map[j + 1] == ' ') ++j;  // the end mark stops the run
    Say(s_, L_, 31, STR(book.first + static_cast<int>(i), 6));
    Say(s_, L_, 41, STR(book.first + static_cast<int>(j), 6));
    RowOut(s_, {"run", std::to_string(book.bank), "", std::to_string(book.first + static_cast<int>(i)),
                std::to_string(book.first + static_cast<int>(j))});
    ++L_;
    pos = j + 1;
  }
  if (L_ != start) Eject(s_);
}

}  // namespace

UnusedChequeRanges DefaultUnusedChequeRanges() { return {}; }

std::vector<ReportPrompt> UnusedChequePrompts(const Session& s, UnusedChequeRanges& r) {
  const std::string picture(kNumberPicture);
  return {{"BANK", 12, 34, Bind(r.BANK1), "99", 10},
          {"to", 12, 42, Bind(r.BANK2), "99", 10},
          {UpperCp437(ChequeColumn(s.CHK_ID)), 14, 28, Bind(r.CHK1), picture, 11},
          {"to", 14, 42, Bind(r.CHK2), picture, 11}};
}

ReportSpec UnusedChequeSpec(const std::string& title, const std::string& question) {
  return {title, 9, question, false, "", 4, 20, ReportRanges::kNone};
}

void PrintUnusedCheques(Session& s, const UnusedChequeRanges& r) {
  std::vector<Book> books;
  {
    // The block closes the table before its index file is deleted.
    Table chk = Table::Open(s.dir, s.files.CHKFILE);
    chk.SetFilter([&r](const Table& t) {
      const int bank = BankOf(t);
      const int last = LastOf(t);
      // A book is chosen by its last number: with 100 to 200, a book of 51 to 100 is printed whole
      // and one of 151 to 250 is left out. Books with no unused number are skipped.
      return bank >= r.BANK1 && bank <= r.BANK2 && last >= r.CHK1 && last <= r.CHK2 &&
             t.Str("CHKMAP").find(' ') != std::string::npos;
    });
    // Fixed widths make text order the same as number order (" 2" before "10"), and Print needs
    // the books of a bank together to print its line once.
    chk.IndexOn("STR(chkbank,2,0)+STR(chkfirst,6,0)", WorkFileName(s, "TEMP"));
    for (chk.GoTop(); !chk.Eof(); chk.Skip(1)) books.push_back(ReadBook(chk));
  }
  DELFILE(s, "temp.ntx");
  // Written to the screen itself, as CHKNUREP has already turned Say to the printer.
  s.screen.Say(9, 21, "                Printing... ");
  UnusedReport(s, r).Print(books);
}

void CHKNUREP(Session& s) {
  const std::string title = "UNUSED " + UpperCp437(s.CHK_ID) + " REPORT";
  const std::string question = "Print Unused " + s.CHK_ID;
  const ReportSpec spec = UnusedChequeSpec(title, question);
  UnusedChequeRanges r = DefaultUnusedChequeRanges();
  ReportParams p = DefaultReportParams(s, ReportRanges::kNone);
  if (!ReportForm(s, spec, p, UnusedChequePrompts(s, r))) return;
  if (!ConfirmReport(s, spec, p)) {
    DELFILE(s, "temp.ntx");
    return;
  }
  // Said before the device is switched, so it appears on the screen.
  Say(s, 9, 21, "            Finding " + s.CHK_ID + "s             ");
  RunReport(s, {"temp.ntx"}, [&] {
    SetDevicePrinter(s, true);
    PrintUnusedCheques(s, r);
  });
}

}  // namespace kav
