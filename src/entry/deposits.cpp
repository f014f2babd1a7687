/*
 * Implements the deposit screens and the bank handling they share with cheques. The bank functions
 * work on the fields of BatchScreen: GETBNKID asks, VBANKID looks up, and BankDefined repeats the
 * lookup on Accept. BankLineEntry::Run then takes one reference at a time through prompt, header
 * row, grid and save, passing the lines along in work. Derived classes supply the prompt and the
 * kind, whose sign turns stored amounts into the ones shown. Record 1 of work must be the bank
 * line, since the header row reads and writes whatever GoTop reaches.
 */
#include "entry/deposits.h"

#include <utility>

#include "entry/entry_grid.h"
#include "entry/reference_scope.h"
#include "ledger/account_code.h"
#include "ledger/bank_record.h"
#include "ledger/chart_record.h"
#include "ledger/formatting.h"
#include "ledger/transaction_line.h"
#include "platform/terminal/keys.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/screen_rows.h"

namespace kav {
namespace {

constexpr std::string_view kHeaderAmount = "99999999.99";

bool FindBank(Table& banks, int number) { return LocateBank(banks, number); }

}  // namespace

void DEPOSIT(Session& s) {
  // Captured by reference in the hooks, so it must stay open until screen.Run returns.
  Table banks = Table::Open(s.dir, s.files.BNKFILE);
  BatchScreen::Hooks hooks;
  hooks.ready = [&banks](BatchScreen& b) { return BankDefined(b, banks); };
  hooks.enter = [](BatchScreen& b) {
    DEPENTRY(b.s, b.t, b.BATCHID, b.BATCHDATE, b.BANKID, b.BANKACC);
  };
  hooks.after_modify = [&banks](BatchScreen& b) {
    // An existing batch offers the bank of its first deposit.
    if (b.t.batches.Seek(static_cast<double>(b.BATCHID))) b.BANKID = FirstLineBank(b);
    GETBNKID(b, banks);
  };
  BatchScreen screen(s, "D", std::move(hooks));
  screen.Run();
}

// ---- The default bank ----------------------------------------------------------

bool VBANKID(BatchScreen& b, Table& banks, int XBNKID) {
  // A failed lookup returns before anything is assigned, so BANKACC and BANKDESCRI still describe
  // the previous bank.
  if (!FindBank(banks, XBNKID)) {
    ERRLST(b.s, "Bank not defined");
    return false;
  }
  const BankRecord bank = BankRecord::Read(banks);
  b.BANKACC = Padded(bank.BNKACCINT, 8);
  // Built from BANKACC, which therefore has to be assigned first.
  b.BANKDESCRI = Padded(EXPACC(b.BANKACC) + " " + bank.BNKDESCRIP, 36);
  SetColour(b.s, b.s.INFO);
  Say(b.s, 14, 30, b.BANKDESCRI);
  SetColour(b.s, b.s.NORMAL);
  return true;
}

void GETBNKID(BatchScreen& b, Table& banks) {
  Form form = NewForm(b.s);
  form.Get(14, 27, b.BANKID, "99").Valid([&b, &banks] { return VBANKID(b, banks, b.BANKID); });
  // Bank 0 is refused by BankDefined, so giving up the prompt cannot leave a half-chosen bank in
  // use.
  if (form.Read() == kKeyEsc) b.BANKID = 0;
  SetColour(b.s, b.s.INFO);
  SayPic(b.s, 14, 27, static_cast<double>(b.BANKID), "99");
  SetColour(b.s, b.s.NORMAL);
}

bool BankDefined(BatchScreen& b, Table& banks) {
  if (b.BANKID <= 0) {
    ERRLST(b.s, "Bank not defined");
    return false;
  }
  if (!VBANKID(b, banks, b.BANKID)) return false;
  // The account may have been deleted since the bank was defined (no line
  // used it then); a bank line on it would be posted to nothing while its
  // other side is posted.
  Table& chart = b.t.chart;
  // The number of the record found is compared as well, so only an exact match with the
  // eight-character account passes.
  if (!chart.Seek(b.BANKACC) || ChartRecord::Read(chart).ACCNUMBER != b.BANKACC) {
    ERRLST(b.s, "Bank account " + EXPACC(b.BANKACC) + " is not in the chart");
    return false;
  }
  return true;
}

int FirstLineBank(BatchScreen& b) {
  const int batch = b.BATCHID;
  // Moves the current record of lines to the first match, and TRNBANK below is read from there.
  if (!b.t.lines.Locate([batch](const Table& l) { return l.Int("TRNBATCHID") == batch; })) {
    return 0;
  }
  return static_cast<int>(b.t.lines.Int("TRNBANK"));
}

// ---- The entry screen with a bank line -----------------------------------------

BankLineEntry::BankLineEntry(Session& s, BatchTables& t, int BATCHID, std::string DAT, int BANK,
                             std::string BANKACC, Kind kind)
    : s(s),
      t(t),
      BATCHID(BATCHID),
      DAT(std::move(DAT)),
      BANK(BANK),
      BANKACC(Padded(BANKACC, 8)),
      kind_(std::move(kind)),
      REF(kind_.blank_ref) {}

void BankLineEntry::Run() {
  // Lives as long as the loop, across all the references handled in it.
  const ReferenceScope scope(s, t.lines, work, BATCHID, DAT, kind_.title, "Ref:        Amt:", 1);

  for (;;) {
    // With no reference chosen yet, the prompt offers that of the first line in the table. Later
    // passes offer the last one used.
    if (REF == kind_.blank_ref) {
      t.lines.GoTop();
      if (!t.lines.Eof()) REF = Padded(t.lines.Str("TRNREF"), 6);
    }
    ESCQUIT(s);
    const bool chosen = ReadReference();
    ClearBoxRow(s, kQuitRow);
    ClearLineRow(s, kMessageRow);
    if (!chosen) break;
    // Guards the GoTop and field reads below, which need a bank line to exist.
    if (!work || work->RecCount() == 0) continue;

    const bool edited = EditBankLine();
    ShowBankLine();
    if (!edited) {
      work.reset();  // abandoned: nothing is stored
      continue;
    }
    work->GoTop();
    // It is the bank line's TRNNARR1 that goes to the grid here, despite the variable's name.
    const std::string XNARR2 = Padded(work->Str("TRNNARR1"), 20);
    // Cleared for each reference so that a value left from the previous one cannot lead to a save;
    // SaveReference writes nothing while it is false.
    CHANGED = false;
    BLDTRN(s, *work, t.chart, kind_.RETSCN, 2, REF, XTOTALAMT, BATCHID, true, kind_.XTRNTYPE,
           XNARR2, CHANGED);
    // OnStore is handed over as a callback and not called here, so it runs as part of replacing
    // the lines and not when the reference is discarded.
    SaveReference(
        s, t.lines, work, BATCHID, REF, XTOTALAMT, CHANGED, [this] { OnStore(); }, AlsoReads());
    t.lines.GoTop();
  }
}

// The header row: the bank line's amount and narrations, edited with write
// access. False when the edit ended with Esc.
bool BankLineEntry::EditBankLine() {
  Table& line = *work;
  line.GoTop();
  NARR2 = Padded(line.Str("TRNNARR2"), 20);
  // Cleared before the early return, so that without write access the grid starts from a zero
  // difference and not from that of an earlier reference.
  XTOTALAMT = Money();
  if (s.ACTION != "W") return true;

  OLDAMT = line.Cents("TRNAMT");
  // OLDAMT keeps the stored sign while AMT is the figure shown: a cheque line of -100.00 is edited
  // as 100.00.
  AMT = kind_.sign < 0 ? -OLDAMT : OLDAMT;
  NARR1 = Padded(line.Str("TRNNARR1"), 25);
  Form form = NewForm(s);
  // What is typed must fit the line's amount field once signed: a cheque's
  // 8-digit amount would not. The side is the kind's, so a negative figure
  // would turn a cheque into money in (and its bank item into a deposit).
  const Money most = Money::FromCents(kind_.sign < 0 ? 999999999 : 9999999999);
  // 999999999 cents is 9999999.99, which becomes -9999999.99 once signed, 11 characters. A deposit
  // keeps its sign and can reach 99999999.99, also 11 characters.
  form.Get(7, 18, AMT, kHeaderAmount).Range(Money(), most);
  form.Get(7, 30, NARR1);
  form.Get(7, 55, NARR2);
  // Leaves before any Set call, so the bank line in work is untouched.
  if (form.Read() == kKeyEsc) return false;
  line.SetStr("TRNNARR1", NARR1);
  line.SetStr("TRNNARR2", NARR2);
  line.SetMoney("TRNAMT", kind_.sign < 0 ? -AMT : AMT);
  // The change in the signed amount, not the amount itself. If a cheque of 100.00 becomes 120.00,
  // the line goes from -100.00 to -120.00 and this is -20.00; the other lines must gain 20.00
  // before the reference balances again.
  XTOTALAMT = line.Cents("TRNAMT") - OLDAMT;
  return true;
}

void BankLineEntry::ShowBankLine() {
  Table& line = *work;
  line.GoTop();
  // Takes REF from the record, so what is shown and later saved is the reference the lines carry.
  REF = Padded(line.Str("TRNREF"), 6);
  const Money amount = line.Cents("TRNAMT");
  SetColour(s, s.INFO);
  SayPic(s, 7, 6, REF, "XXXXXX");
  SayPic(s, 7, 18, kind_.sign < 0 ? -amount : amount, kHeaderAmount);
  Say(s, 7, 30, Padded(line.Str("TRNNARR1"), 25));
  // NARR2 was set by EditBankLine, which has to run first.
  Say(s, 7, 55, NARR2);
  SetColour(s, s.NORMAL);
}

// Expects REF to be set and work to be empty, so that this line becomes record 1. It is dated with
// the task date, not with the batch date DAT, and its amount is left for the header row to fill.
void BankLineEntry::AppendBankLine() {
  TransactionLine line;
  line.TRNBATCHID = BATCHID;
  line.TRNTYPE = kind_.XTRNTYPE;
  line.TRNBANK = BANK;
  line.TRNREF = REF;
  line.TRNDATE = CTOD(s.TASKDATE, s.date_style);
  line.TRNACC = BANKACC;
  line.AppendTo(*work);
}

// ---- Deposits --------------------------------------------------------------------

DepositEntry::DepositEntry(Session& s, BatchTables& t, int BATCHID, std::string DAT, int BANK,
                           std::string BANKACC)
    : BankLineEntry(
          s, t, BATCHID, std::move(DAT), BANK, std::move(BANKACC),
          Kind{"BANK DEPOSITS", "DEPOSIT ENTRY BATCH screen", "D", 1, std::string(6, ' ')}) {}

void DEPENTRY(Session& s, BatchTables& t, int BATCHID, const std::string& DAT, int BANK,
              const std::string& BANKACC) {
  DepositEntry screen(s, t, BATCHID, DAT, BANK, BANKACC);
  screen.Run();
}

bool DepositEntry::ReadReference() {
  Form form = NewForm(s);
  form.Get(7, 6, REF, "!!!!!!").Valid([this] { return VDEPREF(REF); });
  const int key = form.Read();
  // Left-justified to six characters, as VDEPREF does, so the prompt ends with the same form used
  // for the lookup.
  REF = LJUST(REF, 6);
  SetColour(s, s.INFO);
  SayPic(s, 7, 6, REF, "XXXXXX");
  SetColour(s, s.NORMAL);
  if (key == kKeyEsc) {
    // Lines loaded by an earlier validation are dropped, so Esc leaves no open work table.
    work.reset();
    return false;
  }
  return true;
}

bool DepositEntry::VDEPREF(std::string_view XDEPNUM) {
  const std::string typed(XDEPNUM);  // XDEPNUM may be REF itself
  REF = LJUST(typed, 6);
  // The blank and zero tests use the justified form, so leading blanks cannot slip past them,
  // while VALCHAR gets the text as typed.
  if (IsBlank(REF) || REF == "000000" || !VALCHAR(typed)) {
    ERRLST(s, "Invalid format deposit reference");
    return false;
  }
  LoadReference(s, t.lines, BATCHID, REF, work);
  if (work->RecCount() == 0) {
    if (s.ACTION != "W") {
      ERRLST(s, "Enquire only, cannot create");
      return false;
    }
    // Added to work only; the stored lines stay as they are until SaveReference accepts the
    // reference.
    AppendBankLine();
  }
  return true;
}

}  // namespace kav
