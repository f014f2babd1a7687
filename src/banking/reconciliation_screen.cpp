/*
 * Walks the cheques, deposits or direct debits of one bank, marks them presented or unpresented,
 * and compares the adjusted ledger balance with a statement amount. CHKCHNG builds the screen and
 * Run loops on its menu, after a bank has been chosen, because that choice loads the totals and
 * fills the view. MODE decides which of three item views the methods work on, SUBMODE which items
 * that view lets through. Status changes the stored item first and the totals in memory
 * afterwards; ShowBalances then derives NEXTBAL from them, which ShowDiscrepancy needs.
 */
#include "banking/reconciliation_screen.h"

#include <algorithm>
#include <string_view>

#include "banking/item_text.h"
#include "ledger/bank_record.h"
#include "ledger/chart_record.h"
#include "ledger/formatting.h"
#include "ledger/layouts.h"
#include "ledger/reconciliation.h"
#include "ledger/reconciliation_item.h"
#include "platform/storage/transaction.h"
#include "platform/terminal/keys.h"
#include "platform/values/error.h"
#include "platform/values/picture.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"
#include "shell/audited_change.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/prompts.h"
#include "shell/report_print.h"
#include "shell/screen_rows.h"

namespace kav {
namespace {

constexpr std::string_view kStatementPicture = "99999999.99";
constexpr int kStatementCol = 66;
constexpr std::string_view kDepositWord = "DEPOSITS";
constexpr std::string_view kDebitWord = "DIRECT DEBIT";
constexpr size_t kViewWidth = 10;  // " UNPRSNTD ", " PRESENTED" or blanks

}  // namespace

void CHKCHNG(Session& s) {
  MENUT(s, UpperCp437(s.CHK_ID) + "/DEPOSIT/DIRECT DEBIT RECONCILIATION - SETTING UP");
  // Shown before the constructor below opens its tables.
  Say(s, 10, 33, "Please wait...");
  s.keyboard.Refresh();
  BankReconciliation screen(s);
  screen.Run();
  SetColour(s, s.NORMAL);
}

BankReconciliation::BankReconciliation(Session& s)
    : s_(s),
      banks_(Table::Open(s.dir, s.files.BNKFILE)),
      cheques_(Table::Open(s.dir, s.files.BRCFILE, {s.files.BRCFILE})),
      deposits_(Table::Open(s.dir, s.files.BRDFILE, {s.files.BRDFILE})),
      debits_(Table::Open(s.dir, s.files.BRBFILE, {s.files.BRBFILE})),
      chart_(Table::Open(s.dir, s.files.ACCFILE, {s.files.ACCFILE})) {
  banks_.GoTop();
  // The first bank in the table becomes the number ChooseBank's field offers at the start.
  THEBANK = BankRecord::Read(banks_).BNKID;
  // Seven columns and " :" make nine, the width of "Deposits:" and "Direct D:", so each label
  // covers the one before it.
  MODESTR = RightAligned(s.CHK_ID, 7) + " :";
}

void BankReconciliation::Run() {
  // Esc at the bank field ends the whole screen, here and again under option B.
  if (!ChooseBank()) return;
  for (;;) {
    GETOPT(s_, s_.OPT, "Next/Ref/Status/Bank/Mode/Amount/Quit", "BANK INFORMATION menu");
    const char opt = s_.OPT.empty() ? ' ' : s_.OPT[0];
    switch (opt) {
      case 'N':
        Next();
        break;
      case 'R':
        if (MODE == "C") {
          CHKSEL();
        } else if (MODE == "D") {
          DEPSEL();
        } else {
          DBSEL();
        }
        break;
      case 'S':
        Status();
        break;
      case 'B':
        if (!ChooseBank()) return;
        break;
      case 'M':
        GETMODE();
        break;
      case 'A':
        Amount();
        break;
      case 'Q':
        return;
      default:
        break;
    }
  }
}

// Any MODE other than "D" or "B" means cheques, here as in Kind, so the view and the table kind
// handed to MarkPresented agree.
ItemView& BankReconciliation::View() {
  if (MODE == "D") return deposit_view_;
  if (MODE == "B") return debit_view_;
  return cheque_view_;
}

ItemTable BankReconciliation::Kind() const {
  if (MODE == "D") return ItemTable::kDeposits;
  if (MODE == "B") return ItemTable::kDirectDebits;
  return ItemTable::kCheques;
}

std::string BankReconciliation::ModeWord() const {
  if (MODE == "D") return std::string(kDepositWord);
  if (MODE == "B") return std::string(kDebitWord);
  return UpperCp437(s_.CHK_ID) + "S";
}

// Padded to the longest of the texts: each one written at 17,57 covers
// every letter a longer one left there.
std::string BankReconciliation::ModeText() const {
  std::string text = ModeWord();
  if (SUBMODE == "U") {
    text += " UNPRSNTD ";
  } else if (SUBMODE == "P") {
    text += " PRESENTED";
  } else {
    text += std::string(kViewWidth, ' ');
  }
  // The extra column is the "S" that ModeWord adds. With a word of six letters the longest is
  // "DIRECT DEBIT", 12 + 10 = 22 columns, so the 18 of a deposits text gain four blanks.
  const size_t cheque_word = UpperCp437(s_.CHK_ID).size() + 1;
  const size_t longest =
      std::max({kDepositWord.size(), kDebitWord.size(), cheque_word}) + kViewWidth;
  text.resize(std::max(text.size(), longest), ' ');
  return text;
}

ItemsShown BankReconciliation::Shown() const {
  if (SUBMODE == "U") return ItemsShown::kUnpresented;
  if (SUBMODE == "P") return ItemsShown::kPresented;
  return ItemsShown::kAll;
}

void BankReconciliation::SetUpView() {
  View().Select(THEBANK, Shown());
  // Select already stands on the first item, but nothing has shown it yet; the flag makes Next
  // show that item instead of stepping past it.
  SCNCHG = true;
}

bool BankReconciliation::ChooseBank() {
  MENUT(s_, UpperCp437(s_.CHK_ID) + "/DEPOSIT RECONCILIATION - SELECT BANK");
  ESCQUIT(s_);
  SetColour(s_, s_.NORMAL);
  Say(s_, 10, 31, "Bank :");
  for (;;) {
    Form form = NewForm(s_);
    form.Get(10, 38, THEBANK, "99");
    const int key = form.Read();
    ClearLineRow(s_, kMessageRow);
    if (key == kKeyEsc) return false;
    // Leaves banks_ on the chosen record, which the reads below and in DrawWorkingScreen rely on.
    if (LocateBank(banks_, THEBANK)) break;
    ERRLST(s_, "Bank does not exist");
  }
  const BankRecord chosen = BankRecord::Read(banks_);
  UNDEPOSIT = chosen.BNKUNPDEP;
  UNCH_QUE = chosen.BNKUNPCHK;
  const std::string& account = chosen.BNKACCINT;
  // The number is compared in full after the seek, so an account whose key merely begins alike is
  // not taken. Without a match the balance is a default Money.
  const bool found = chart_.Seek(account) && ChartRecord::Read(chart_).ACCNUMBER == account;
  BANKBAL = found ? ChartRecord::Read(chart_).ACCBAL : Money();
  // Each choice of bank goes back to unpresented items but keeps MODE. It has to be set before
  // SetUpView and DrawWorkingScreen, which both read it.
  SUBMODE = "U";
  SetUpView();

  DrawWorkingScreen();
  // Must follow DrawWorkingScreen, whose ShowBalances works out the NEXTBAL used here.
  ShowDiscrepancy();
  Amount();
  return true;
}

void BankReconciliation::DrawWorkingScreen() {
  MENUT(s_, UpperCp437(s_.CHK_ID) + "/DEPOSIT/DIRECT DEBIT RECONCILIATION");
  SetColour(s_, s_.NORMAL);
  BlankItemRow();
  Say(s_, 10, 10, "Status :");
  Say(s_, 10, 35, "Bank : ");
  Say(s_, 13, 3, "          Ledger Balance : ");
  Say(s_, 14, 3, "Plus Unpresented " + RightAligned(s_.CHK_ID, 6) + "s : ");
  Say(s_, 15, 3, "Minus  Unpres.  Deposits : ");
  Say(s_, 16, 3, " Adjusted Ledger Balance : ");
  Say(s_, 13, 45, "Statement Amount : ");
  Say(s_, 14, 45, "     Discrepancy : ");
  Say(s_, 17, 50, "Mode : ");
  SetColour(s_, s_.INFO);
  Say(s_, 17, 57, ModeText());
  Say(s_, 10, 42, ZeroFilled(THEBANK, 2));
  Say(s_, 10, 45, BankRecord::Read(banks_).BNKDESCRIP);
  SetColour(s_, s_.NORMAL);
  ShowBalances();
}

void BankReconciliation::ShowBalances() {
  // Both totals are subtracted with the sign they carry. With a balance of 1000, UNCH_QUE -200 and
  // UNDEPOSIT 300, the result is 1000 + 200 - 300 = 900, and the two lines between show 200 and
  // -300.
  NEXTBAL = RUND(BANKBAL - UNCH_QUE - UNDEPOSIT, 2);
  SetColour(s_, s_.INFO);
  SayPic(s_, 13, 30, BANKBAL, kAmountPicture);
  SayPic(s_, 14, 30, -UNCH_QUE, kAmountPicture);
  SayPic(s_, 15, 30, -UNDEPOSIT, kAmountPicture);
  SayPic(s_, 16, 30, NEXTBAL, kAmountPicture);
  SetColour(s_, s_.NORMAL);
}

void BankReconciliation::ShowDiscrepancy() {
  SetColour(s_, s_.INFO);
  SayPic(s_, 13, 64, STATEAMT, kAmountPicture);
  // Positive when the adjusted ledger stands above the statement: 900 against 850 shows 50.
  SayPic(s_, 14, 64, RUND(NEXTBAL - STATEAMT, 2), kAmountPicture);
  SetColour(s_, s_.NORMAL);
}

void BankReconciliation::Amount() {
  Form form = NewForm(s_);
  form.Get(13, kStatementCol, STATEAMT, kStatementPicture);
  // The key that ended the field is not looked at; whatever STATEAMT then holds is redrawn with
  // its discrepancy.
  form.Read();
  ShowDiscrepancy();
}

// The label and blanks to the end of the item's date, column 77.
void BankReconciliation::BlankItemRow() {
  SetColour(s_, s_.NORMAL);
  std::string row = MODESTR;
  row.resize(69, ' ');
  Say(s_, 8, 9, row);
}

// Needs a current item in the view. The row is blanked first so that nothing of a longer reference
// or narration remains.
void BankReconciliation::ShowItem() {
  const ReconciliationItem item = ReconciliationItem::Read(View().items());
  const std::string& ref = item.BRFREF;
  BlankItemRow();
  SetColour(s_, s_.INFO);
  Say(s_, 8, 20, MODE == "C" ? ZeroFilled(static_cast<int64_t>(VAL(ref)), 6) : ref);
  Say(s_, 8, 28, item.BRFNARR);
  SayPic(s_, 8, 55, item.BRFAMT, kAmountPicture);
  Say(s_, 8, 70, DTOC(item.BRFDATE, s_.date_style));
  SetColour(s_, s_.NORMAL);
  ShowStatus();
}

void BankReconciliation::ShowStatus() {
  SetColour(s_, s_.INFO);
  const bool cleared = ReconciliationItem::Read(View().items()).BRFPRESENT;
  // "Cleared" is padded to the 11 columns of "Unpresented" to cover it.
  Say(s_, 10, 19, cleared ? "Cleared    " : "Unpresented");
  SetColour(s_, s_.NORMAL);
}

void BankReconciliation::Next() {
  ItemView& view = View();
  bool shown = view.current();
  // Steps on only from an item already shown. An item that Status has just taken out of the view
  // is still current, so the walk goes on from its place.
  if (!SCNCHG && view.current()) shown = view.Next();
  SCNCHG = false;
  if (!shown) shown = view.First();  // past the last: round to the first
  if (!shown) {
    if (MODE == "C") {
      ERRLST(s_, "No " + s_.CHK_ID);
    } else {
      ERRLST(s_, MODE == "D" ? "No deposits" : "No direct debits");
    }
    return;
  }
  ShowItem();
}

void BankReconciliation::Status() {
  ItemView& view = View();
  if (!view.current()) {
    if (MODE == "C") {
      ERRLST(s_, "No " + s_.CHK_ID + "s selected");
    } else {
      ERRLST(s_, MODE == "D" ? "No deposits selected" : "No direct debits selected");
    }
    return;
  }
  // Reading the ledger is enough for a user without the right to change it.
  if (s_.ACTION != "W") {
    ERRLST(s_, "Action not allowed");
    return;
  }
  Table& items = view.items();
  const ReconciliationItem before = ReconciliationItem::Read(items);
  const bool presented = !before.BRFPRESENT;
  const Money amount = before.BRFAMT;
  // Kept so that the catch below can put the table back on this item.
  const uint32_t item = items.RecNo();
  try {
    AuditedChange change(s_, items, RecordIs(item),
                         "item " + std::string(TrimRight(before.BRFREF)) + " of bank " +
                             std::to_string(before.BRFBANK));
    MarkPresented(items, Kind(), banks_, presented);
    change.Commit();
  } catch (const KavError& e) {
    // Rolled back: the tables are as they were; stay on the same item.
    items.Goto(item);
    ERRLST(s_, e.what());
    return;
  }
  // Direct debits share the cheque total. The total changes only after the commit, so a failed
  // change leaves it as it was.
  Money& total = MODE == "D" ? UNDEPOSIT : UNCH_QUE;
  // Presenting takes the amount out, undoing it puts it back: an item of -50 presented turns a
  // total of -200 into -150, and NEXTBAL falls by 50.
  total = RUND(presented ? total - amount : total + amount, 2);
  // The view is not set up again, so the item stays current even if no longer let through, and a
  // second Status reverses the first.
  ShowStatus();
  ShowBalances();
  ShowDiscrepancy();
}

void BankReconciliation::GETMODE() {
  // Exactly seven columns, so that "(3)" stands at column 41 and "(Q)" at 59, where the
  // highlighted choices are written over them.
  std::string CHKID = (s_.CHK_ID + "s ").substr(0, 7);
  CHKID.resize(7, ' ');
  SetColour(s_, s_.NORMAL);
  Say(s_, 21, 16, "(1)Deposits  (2)" + CHKID + "  (3)Direct Debits  (Q)uit");
  std::string key;
  GETKEY(s_, key, "123Q");
  SetColour(s_, s_.HILITE);
  if (key == "1") {
    Say(s_, 21, 16, "[1]");
    MODE = "D";
    MODESTR = "Deposits:";
  } else if (key == "2") {
    Say(s_, 21, 29, "[2]");
    MODE = "C";
    MODESTR = RightAligned(s_.CHK_ID, 7) + " :";
  } else if (key == "3") {
    Say(s_, 21, 41, "[3]");
    MODE = "B";
    MODESTR = "Direct D:";
  } else {
    // Leaves mode, view and current item untouched.
    Say(s_, 21, 59, "[Q]");
    SetColour(s_, s_.NORMAL);
    return;
  }
  SetColour(s_, s_.NORMAL);
  ClearBoxRow(s_, kQuitRow);
  Say(s_, 21, 16, "(1)All  (2)Presented  (3)Unpresent");
  GETKEY(s_, key, "123");
  SetColour(s_, s_.HILITE);
  if (key == "1") {
    Say(s_, 21, 16, "[1]");
    // Neither "U" nor "P", which Shown takes as all items.
    SUBMODE = " ";
  } else if (key == "2") {
    Say(s_, 21, 24, "[2]");
    SUBMODE = "P";
  } else {
    Say(s_, 21, 38, "[3]");
    SUBMODE = "U";
  }
  SetColour(s_, s_.INFO);
  Say(s_, 17, 57, ModeText());
  SetColour(s_, s_.NORMAL);
  // The old item's status and row go, since they belong to the former view; the new view's first
  // item appears only when Next is chosen.
  ClearRow(s_, 10, 19, 30);
  BlankItemRow();
  SetUpView();
}

// Find ignores the view, so the item found is tested against SUBMODE here, which lets the message
// tell a wrong status from a missing item. The view is left on the item for the caller to deal
// with.
bool BankReconciliation::TakesFound(const std::string& noun) {
  const bool presented = ReconciliationItem::Read(View().items()).BRFPRESENT;
  if (presented && SUBMODE == "U") {
    ERRLST(s_, noun + " has been presented");
    return false;
  }
  if (!presented && SUBMODE == "P") {
    ERRLST(s_, noun + " has not been presented");
    return false;
  }
  return true;
}

bool BankReconciliation::GoToFound(const std::string& key, const std::string& noun) {
  ItemView& view = View();
  const ItemView::Place before = view.Here();
  if (!view.Find(key)) {
    ERRLST(s_, noun + " not found");
    return false;
  }
  if (!TakesFound(noun)) {
    // Find has already moved the view to the refused item; without this the next Status would
    // change an item the user was never shown.
    view.Return(before);
    return false;
  }
  // The found item counts as shown, so Next goes to the one after it.
  SCNCHG = false;
  return true;
}

// Leaves the refused reference on the row without narration, amount or status, while the caller
// asks again.
void BankReconciliation::ShowRefused(const std::string& ref) {
  BlankItemRow();
  ClearRow(s_, 10, 19, 30);
  SetColour(s_, s_.INFO);
  Say(s_, 8, 20, ref);
  SetColour(s_, s_.NORMAL);
}

void BankReconciliation::ShowCurrent() {
  if (View().current())
    ShowItem();
  else
    BlankItemRow();
}

void BankReconciliation::CHKSEL() {
  ItemView& view = View();
  int number =
      view.current() ? static_cast<int>(VAL(ReconciliationItem::Read(view.items()).BRFREF)) : 0;
  for (;;) {
    ESCQUIT(s_);
    Form form = NewForm(s_);
    form.Get(8, 20, number, "999999");
    const int key = form.Read();
    ClearBoxRow(s_, kQuitRow);
    ClearLineRow(s_, kMessageRow);
    SetColour(s_, s_.INFO);
    Say(s_, 8, 20, ZeroFilled(number, 6));
    SetColour(s_, s_.NORMAL);
    if (key == kKeyEsc) break;
    // The key is bank and number, each padded with blanks on the left: bank 3 and cheque 1001 give
    // " 3  1001".
    if (GoToFound(STR(THEBANK, 2) + STR(number, 6), s_.CHK_ID)) break;
    ShowRefused(ZeroFilled(number, 6));
  }
  // After Esc this brings back the item that was current before the search, or an empty row.
  ShowCurrent();
}

void BankReconciliation::DEPSEL() {
  ItemView& view = View();
  std::string ref =
      view.current() ? ReconciliationItem::Read(view.items()).BRFREF : std::string(6, ' ');
  for (;;) {
    ESCQUIT(s_);
    Form form = NewForm(s_);
    form.Get(8, 20, ref, "!!!!!!");
    const int key = form.Read();
    ClearBoxRow(s_, kQuitRow);
    ClearLineRow(s_, kMessageRow);
    if (key == kKeyEsc) break;
    // The reference goes into the key as typed, blanks included, not as a number as in CHKSEL,
    // because it may hold letters.
    if (GoToFound(STR(THEBANK, 2) + ref, "Deposit")) break;
    ShowRefused(ref);
  }
  ShowCurrent();
}

void BankReconciliation::DBSEL() {
  ItemView& view = View();
  std::string narration =
      view.current() ? ReconciliationItem::Read(view.items()).BRFNARR : std::string(25, ' ');
  Form form = NewForm(s_);
  form.Get(8, 28, narration, "");
  const int key = form.Read();
  ClearLineRow(s_, kMessageRow);
  // The same function builds the key for the search and for the comparison in the loop, so equal
  // narrations of this bank give equal keys.
  const std::string wanted = DirectDebitSeek(THEBANK, narration);
  if (key == kKeyEsc || !GoToFound(wanted, "Direct Debit")) {
    ShowCurrent();
    return;
  }
  for (;;) {
    ShowItem();
    if (GETYN(s_, "Is this the required Direct Debit")) break;
    // Several debits may share a narration: No offers the next of them.
    const uint32_t at = view.items().RecNo();
    // Stepping on to another narration is undone, and at the bank's last item StepOn stays put.
    // With two debits alike, No on the first offers the second, and No on the second asks about it
    // again; only Yes ends the loop.
    if (view.StepOn() &&
        DirectDebitSeek(THEBANK, ReconciliationItem::Read(view.items()).BRFNARR) != wanted) {
      view.items().Goto(at);
    }
  }
  ClearBoxRow(s_, kQuitRow);
}

}  // namespace kav
