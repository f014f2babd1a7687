/*
 * Adds cheque numbers to the shared batch and bank-line screens. CHECK supplies hooks that settle
 * the bank and open ChequeEntry, whose loop is BankLineEntry::Run. That loop calls ReadReference,
 * which validates a number through VCHKREF and leaves its lines in work, and later OnStore, which
 * marks the number in its book. A number is therefore only tested when typed and is marked when
 * the requisition is stored.
 */
#include "entry/cheques.h"

#include <utility>

#include "ledger/cheque_book.h"
#include "platform/terminal/keys.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/screen_rows.h"

namespace kav {
namespace {

// Locate moves the current record of lines, so callers must not count on their old position
// afterwards.
bool HasLines(Table& lines, int batch) {
  return lines.Locate([batch](const Table& l) { return l.Int("TRNBATCHID") == batch; });
}

}  // namespace

void CHECK(Session& s) {
  // The hooks hold banks by reference, so it has to outlive the screen, which it does as a local
  // declared before it.
  Table banks = Table::Open(s.dir, s.files.BNKFILE);
  BatchScreen::Hooks hooks;
  hooks.ready = [&banks](BatchScreen& b) {
    // A batch that holds cheques keeps their bank, whatever was remembered.
    if (HasLines(b.t.lines, b.BATCHID)) b.BANKID = FirstLineBank(b);
    return BankDefined(b, banks);
  };
  hooks.enter = [](BatchScreen& b) {
    CHKENTRY(b.s, b.t, b.BATCHID, b.BATCHDATE, b.BANKID, b.BANKACC);
  };
  hooks.after_modify = [&banks](BatchScreen& b) {
    // Once a batch holds a cheque its bank is the bank of its cheques.
    if (!HasLines(b.t.lines, b.BATCHID)) {
      GETBNKID(b, banks);
      return;
    }
    b.BANKID = FirstLineBank(b);
    SetColour(b.s, b.s.INFO);
    SayPic(b.s, 14, 27, static_cast<double>(b.BANKID), "99");
    SetColour(b.s, b.s.NORMAL);
    // Fills BANKACC and BANKDESCRI for the bank just taken from the lines. The result can be
    // ignored because Accept checks the bank again through the ready hook.
    VBANKID(b, banks, b.BANKID);
  };
  BatchScreen screen(s, "C", std::move(hooks));
  screen.Run();
}

ChequeEntry::ChequeEntry(Session& s, BatchTables& t, int BATCHID, std::string DAT, int BANK,
                         std::string BANKACC)
    : BankLineEntry(s, t, BATCHID, std::move(DAT), BANK, std::move(BANKACC),
                    Kind{UpperCp437(s.CHK_ID) + " REQUISITIONS",
                         UpperCp437(s.CHK_ID) + " REQUISITION BATCH screen", "C", -1, STR(0, 6)}),
      books_(Table::Open(s.dir, s.files.CHKFILE)) {}

void CHKENTRY(Session& s, BatchTables& t, int BATCHID, const std::string& DAT, int BANK,
              const std::string& BANKACC) {
  ChequeEntry screen(s, t, BATCHID, DAT, BANK, BANKACC);
  screen.Run();
}

bool ChequeEntry::ReadReference() {
  // REF is text for the shared loop but is edited as a number, so it is converted here and turned
  // back by STR, which keeps one six-character form for lookups.
  CHKNUM = static_cast<int>(VAL(REF));
  Form form = NewForm(s);
  form.Get(7, 6, CHKNUM, "999999").Valid([this] { return VCHKREF(CHKNUM); });
  const int key = form.Read();
  REF = STR(CHKNUM, 6);
  SetColour(s, s.INFO);
  Say(s, 7, 6, REF);
  SetColour(s, s.NORMAL);
  if (key == kKeyEsc) {
    // Validation may already have loaded lines, so Esc drops them.
    work.reset();
    return false;
  }
  return true;
}

bool ChequeEntry::FindBook(int number) { return LocateChequeBook(books_, BANK, number); }

bool ChequeEntry::VCHKREF(int CHECKNUM) {
  REF = STR(CHECKNUM, 6);
  // Loading comes before the book checks because a stored requisition has its own number marked as
  // used and would otherwise be refused.
  LoadReference(s, t.lines, BATCHID, REF, work);
  if (work->RecCount() > 0) return true;
  if (s.ACTION != "W") {
    ERRLST(s, "Enquire only, cannot create");
    return false;
  }
  // No book, or a damaged one whose map is shorter than its range.
  if (!FindBook(CHECKNUM) || !ChequeBook::Read(books_).HasPlace(CHECKNUM)) {
    ERRLST(s, "Ref not valid " + s.CHK_ID + " number");
    return false;
  }
  // Relies on FindBook having made the book current and on HasPlace having confirmed that the map
  // covers this number.
  if (ChequeBook::Read(books_).IsUsed(CHECKNUM)) {
    ERRLST(s, s.CHK_ID + " has been used");
    return false;
  }
  SetColour(s, s.INFO);
  Say(s, 24, 0, "New " + s.CHK_ID);
  SetColour(s, s.NORMAL);
  ClearLineRow(s, kMessageRow);
  // Copies REF into the line, so REF must be set first. The line goes only into work, and
  // abandoning it leaves the number free.
  AppendBankLine();
  return true;
}

void ChequeEntry::OnStore() {
  const int number = static_cast<int>(VAL(REF));
  if (!FindBook(number)) return;
  ChequeBook book = ChequeBook::Read(books_);
  // The map is written back only when MarkWritten returns true.
  if (book.MarkWritten(number)) book.WriteMap(books_);
}

}  // namespace kav
