/*
 * Runs the screen that adds, changes, deletes and looks up posting accounts in the ledger chart.
 * Run hands a set of callbacks to the maintenance loop, which share the on-screen fields and two
 * open tables. EnterAccount checks the three code parts, whose validators load the record into
 * those fields, then edits the details for Add and Change; CarryOut writes the result under an
 * audited change. The validators, Browse and Show all move the ledger chart's current record, so
 * code that needs a certain record seeks it first. XACCNUM is the code they seek by, and TACC the
 * budget account that gets stored.
 */
#include "accounts/accounts.h"

#include "accounts/chart_browse.h"
#include "ledger/account_code.h"
#include "ledger/chart_record.h"
#include "platform/values/error.h"
#include "platform/terminal/keys.h"
#include "platform/values/money.h"
#include "platform/storage/transaction.h"
#include "shell/console_io.h"
#include "shell/damaged_tables.h"
#include "shell/frame.h"
#include "shell/maintenance_loop.h"
#include "shell/prompts.h"
#include "shell/screen_rows.h"
#include "shell/audited_change.h"

namespace kav {
namespace {

// Its length is also the width Show blanks out when a heading has no record to name.
const std::string kBlankDescription(25, ' ');
// The prompt in Run lists the same letters, so the two must change together.
constexpr std::string_view kTypes = "AEOLR";

bool IsPostingAccount(const Table& chart) { return !IFSHED(ChartCode(chart)); }

bool HasBlank(std::string_view text) { return text.find(' ') != std::string_view::npos; }

// True when a transaction line of `lines` is posted to `account`.
bool UsedBy(Table& lines, const std::string& account) {
  return lines.Locate([account](const Table& t) { return t.Str("TRNACC") == account; });
}

}  // namespace

void ACCMOD(Session& s) {
  AccountModifications screen(s);
  screen.Run();
}

// XACCNUM must be set before Split, which cuts it into ACC1, ACC2 and ACC3, and before TACC and
// BUDACC, which start as the same code.
AccountModifications::AccountModifications(Session& s)
    : s_(s),
      ledger_(Table::Open(s.dir, s.files.ACCFILE, {s.files.ACCFILE})),
      budget_(Table::Open(s.dir, s.files.BUDFILE, {s.files.BUDFILE})) {
  XACCNUM = s.accfmt.EMPTYACC;
  DESCRIPTIO = kBlankDescription;
  Split();
  TACC = XACCNUM;
  BUDACC = EXPACC(TACC);
}

void AccountModifications::Run() {
  MENUT(s_, "ACCOUNT  MODIFICATIONS");
  SetColour(s_, s_.NORMAL);
  Say(s_, 7, 2, "Heading:");
  Say(s_, 8, 2, "Sub Heading:");
  Say(s_, 9, 1, "Account Code:");
  Say(s_, 8, 56, "Type (A/E/O/L/R):");
  Say(s_, 10, 58, "Budget:");
  Say(s_, 13, 59, "Total:");
  RunMaintenanceLoop(s_, MENUTITLE + " MAIN MENU",
                     {.enter = [this] { return EnterAccount(); },
                      .browse = [this](int direction) { Browse(direction); },
                      .show = [this](bool) { Show(); },
                      .carry_out = [this] { CarryOut(); },
                      .reads = {&ledger_, &budget_}});
  SetColour(s_, s_.NORMAL);
}

void AccountModifications::Split() {
  ACC1 = ACCHED(XACCNUM);
  ACC2 = ACCSUB(XACCNUM);
  ACC3 = ACCACC(XACCNUM);
}

// The code form of A, C, D and E, then the detail form of A and C. False on
// Esc, with the account on screen as it was before the option.
bool AccountModifications::EnterAccount() {
  // The validators overwrite the description, type and budget fields while the user is still
  // typing, so Esc needs this copy to bring back the account shown before.
  const AccountShown before = Save();
  const AccountFormat& f = s_.accfmt;
  Split();
  TACC = XACCNUM;
  BUDACC = EXPACC(TACC);
  // This is the starting type for a new account; for the other options VACC3 replaces it with the
  // type on record.
  ATYPE.assign(1, 'E');
  ESCQUIT(s_);
  for (FIN = false; !FIN;) {
    SetColour(s_, s_.NORMAL);
    Form form = NewForm(s_);
    form.Get(7, 13, ACC1, f.ACCHEDMSK).Valid([this] { return VACC1(ACC1); });
    form.Get(8, 15, ACC2, f.ACCSUBMSK).Valid([this] { return VACC2(ACC2); });
    form.Get(9, 15, ACC3, f.ACCACCMSK).Valid([this] { return VACC3(ACC3); });
    LASTKEY = form.Read();
    if (LASTKEY == kKeyEsc) {
      Restore(before);
      return false;
    }
    // Checked again: the form may have ended before reaching every part.
    FIN = VACC1(ACC1) && VACC2(ACC2) && VACC3(ACC3);
  }
  SetColour(s_, s_.INFO);
  Say(s_, 7, 13, ACC1);
  Say(s_, 8, 15, ACC2);
  Say(s_, 9, 15, ACC3);
  // Set only once all three parts have passed, since Browse, Show and CarryOut take this as the
  // account to work on.
  XACCNUM = ACC1 + ACC2 + ACC3;
  // Delete and Enquire need only the code.
  if (!IsOneOf(s_.OPT, "AC")) return true;

  altered_ = false;
  for (FIN = false; !FIN;) {
    SetColour(s_, s_.NORMAL);
    Form form = NewForm(s_);
    form.Get(9, 18, DESCRIPTIO);
    form.Get(8, 74, ATYPE, "!").Valid([this] {
      return ATYPE.size() == 1 && kTypes.find(ATYPE[0]) != std::string_view::npos;
    });
    form.Get(10, 67, BUDACC, f.ACCMASK).Valid([this] { return CHKBUDACC(BUDACC); });
    LASTKEY = form.Read();
    // Each pass builds a new form, so an edit made on a pass that was refused has to be remembered
    // here, or CarryOut could skip the change.
    altered_ = altered_ || form.updated();
    if (LASTKEY == kKeyEsc) {
      Restore(before);
      return false;
    }
    // A type the cursor never reached (an old record's) is not stored either.
    const bool type_ok = ATYPE.size() == 1 && kTypes.find(ATYPE[0]) != std::string_view::npos;
    // CHKBUDACC stands first so that it runs even when the type is bad: it sets TACC from the text
    // as it finally stands, and TACC is what gets stored.
    FIN = CHKBUDACC(BUDACC) && type_ok;
  }
  return true;
}

// With no account chosen yet, either direction goes to the first posting account. A code still on
// screen after its record was deleted is not found, so the step starts from the place it would
// have held.
void AccountModifications::Browse(int direction) {
  const RecordPredicate posting = IsPostingAccount;
  if (XACCNUM == s_.accfmt.EMPTYACC) {
    FirstWhere(ledger_, posting);
  } else if (SeekCode(ledger_, XACCNUM)) {
    ACCMOVE(direction);
  } else {
    StepFromGap(ledger_, XACCNUM, direction, posting);
  }
  // When the step runs off either end, the fields keep the account already on screen.
  if (!ledger_.Eof() && !ledger_.Bof() && IsPostingAccount(ledger_)) {
    const ChartRecord account = ChartRecord::Read(ledger_);
    XACCNUM = ChartCode(ledger_);
    DESCRIPTIO = account.ACCDESCRIP;
    ATYPE = account.ACCTYPE;
    BUDACC = EXPACC(account.ACCBUDACC);
  }
  Split();
  // Enquire has no branch in CarryOut, so browsing cannot repeat an earlier Add, Change or Delete.
  s_.OPT.assign(1, 'E');
}

void AccountModifications::Show() {
  const std::string blank(kBlankDescription.size(), ' ');
  SetColour(s_, s_.INFO);
  Say(s_, 7, 13, ACC1);
  Say(s_, 7, 18,
      SeekCode(ledger_, HEDCOD(XACCNUM)) ? ChartRecord::Read(ledger_).ACCDESCRIP : blank);
  Say(s_, 8, 15, ACC2);
  Say(s_, 8, 18,
      SeekCode(ledger_, SHDCOD(XACCNUM)) ? ChartRecord::Read(ledger_).ACCDESCRIP : blank);
  Say(s_, 9, 15, ACC3);
  // The balance is read from the record and is not one of the saved fields; a code the chart lacks
  // shows zero.
  const Money balance = SeekCode(ledger_, XACCNUM) ? ChartRecord::Read(ledger_).ACCBAL : Money();
  SayPic(s_, 13, 67, balance, "99999999.99");
  Say(s_, 9, 18, DESCRIPTIO);
  Say(s_, 8, 74, ATYPE);
  Say(s_, 10, 67, BUDACC);
  SetColour(s_, s_.NORMAL);
  ClearBoxRow(s_, kQuitRow);
  ClearLineRow(s_, kMessageRow);
}

void AccountModifications::CarryOut() {
  if (s_.OPT == "A") {
    AddAccount();
  } else if (s_.OPT == "C") {
    if (altered_) ChangeAccount();
  } else if (s_.OPT == "D") {
    DeleteAccount();
  }
}

bool AccountModifications::VACC1(std::string_view ACC) {
  if (!SeekCode(ledger_, HEDCOD(ACC))) {
    ERRLST(s_, "Missing Header");
    return false;
  }
  const ChartRecord heading = ChartRecord::Read(ledger_);
  // Kept for AddAccount, which stores the main heading's level in the new record.
  RLEVEL = heading.ACCREPLVL;
  SetColour(s_, s_.INFO);
  Say(s_, 7, 18, heading.ACCDESCRIP);
  SetColour(s_, s_.NORMAL);
  return true;
}

bool AccountModifications::VACC2(std::string_view ACC) {
  if (!SeekCode(ledger_, SHDCOD(ACC1 + std::string(ACC)))) {
    ERRLST(s_, "Missing Subheader");
    return false;
  }
  SetColour(s_, s_.INFO);
  Say(s_, 8, 18, ChartRecord::Read(ledger_).ACCDESCRIP);
  SetColour(s_, s_.NORMAL);
  return true;
}

bool AccountModifications::VACC3(std::string_view ACC) {
  if (ACC == s_.accfmt.ACCACCMIN || HasBlank(ACC) || ACC.size() < 2) {
    ERRLST(s_, "Invalid account number");
    return false;
  }
  TACC = ACC1 + ACC2 + std::string(ACC);
  // On Add this offers the account's own code as its budget account; for the other options the
  // stored one replaces it below.
  BUDACC = EXPACC(TACC);
  const bool exists = SeekCode(ledger_, TACC);
  if (s_.OPT == "A") {
    if (exists) {
      ERRLST(s_, "Account already exists");
      return false;
    }
    DESCRIPTIO = kBlankDescription;
    return true;
  }
  if (!exists) {
    ERRLST(s_, "Missing account");
    return false;
  }
  const ChartRecord account = ChartRecord::Read(ledger_);
  DESCRIPTIO = account.ACCDESCRIP;
  TACC = account.ACCBUDACC;
  ATYPE = account.ACCTYPE;
  BUDACC = EXPACC(TACC);
  SetColour(s_, s_.INFO);
  Say(s_, 9, 18, DESCRIPTIO);
  Say(s_, 8, 74, ATYPE);
  Say(s_, 10, 67, BUDACC);
  SetColour(s_, s_.NORMAL);
  return true;
}

bool AccountModifications::CHKBUDACC(std::string_view ACC) {
  if (HasBlank(ACC)) {
    ERRLST(s_, "Illegal budget account");
    return false;
  }
  // TACC is set even when the account is then refused; EnterAccount repeats the form until one is
  // accepted, or restores the old value on Esc.
  TACC = COMACC(ACC);
  if (SeekCode(budget_, TACC)) return true;
  // A new account that is its own budget account goes into the budget chart
  // with it (AddAccount): a chart built without the budget import holds only
  // headings, and no account could ever be added otherwise.
  if (s_.OPT == "A" && TACC == XACCNUM) return true;
  ERRLST(s_, "Budget account not defined");
  return false;
}

void AccountModifications::ACCMOVE(int DIRECTION) {
  SkipUntil(ledger_, DIRECTION, IsPostingAccount);
}

void AccountModifications::AddAccount() {
  AuditedChange change(s_, ledger_, FieldIs(ChartRecord::kNumberField, XACCNUM), "account " + EXPACC(XACCNUM));
  ChartRecord account{.ACCNUMBER = XACCNUM,
                      .ACCDESCRIP = DESCRIPTIO,
                      .ACCTYPE = ATYPE,
                      .ACCREPLVL = RLEVEL,
                      .ACCBUDACC = TACC,
                      .ACCBAL = Money()};
  account.AppendTo(ledger_);
  // A budget record that already exists is left alone. The one added here names itself as budget
  // account and has a zero amount, the shape HasOnlyItsMirror looks for on deletion.
  if (TACC == XACCNUM && !SeekCode(budget_, XACCNUM)) {
    account.ACCBUDACC = XACCNUM;
    account.AppendTo(budget_);
  }
  change.Commit();
  SeekCode(ledger_, XACCNUM);
}

void AccountModifications::ChangeAccount() {
  if (!SeekCode(ledger_, XACCNUM)) return;
  AuditedChange change(s_, ledger_, FieldIs(ChartRecord::kNumberField, XACCNUM), "account " + EXPACC(XACCNUM));
  // The whole record is read first so that the level and balance, which the form does not edit,
  // are written back unchanged.
  ChartRecord account = ChartRecord::Read(ledger_);
  account.ACCDESCRIP = DESCRIPTIO;
  account.ACCTYPE = ATYPE;
  account.ACCBUDACC = TACC;
  account.WriteTo(ledger_);
  change.Commit();
}

void AccountModifications::DeleteAccount() {
  Table open_lines = Table::Open(s_.dir, s_.files.ATNFILE);
  Table history = Table::Open(s_.dir, s_.files.TRNFILE);
  // A count that hides lines would let a used account go.
  if (ReportDamage(s_, {&open_lines, &history})) return;
  if (UsedBy(open_lines, XACCNUM) || UsedBy(history, XACCNUM)) {
    ERRLST(s_, "Account used - cannot be deleted");
    return;
  }
  if (!SeekCode(ledger_, XACCNUM)) return;
  const bool mirrored = HasOnlyItsMirror(XACCNUM);
  AuditedChange change(s_, ledger_, FieldIs(ChartRecord::kNumberField, XACCNUM), "account " + EXPACC(XACCNUM));
  // HasOnlyItsMirror has searched the ledger chart since the last seek, so the account is found
  // again before Delete acts on the current record.
  if (SeekCode(ledger_, XACCNUM)) {
    ledger_.Delete();
    ledger_.Pack();
  }
  if (mirrored && SeekCode(budget_, XACCNUM)) {
    budget_.Delete();
    budget_.Pack();
  }
  change.Commit();
}

// If 10001002 reports against 10001001, the scan finds it and the budget record of 10001001 stays.
// The account's own record is left out of the scan, as it normally names itself.
bool AccountModifications::HasOnlyItsMirror(const std::string& code) {
  if (!SeekCode(budget_, code)) return false;
  const ChartRecord mirror = ChartRecord::Read(budget_);
  if (mirror.ACCBUDACC != code || !mirror.ACCBAL.IsZero()) return false;
  return !ledger_.Locate([code](const Table& chart) {
    return ChartRecord::Read(chart).ACCBUDACC == code && ChartCode(chart) != code;
  });
}

}  // namespace kav
