#include "banking/banks.h"

#include "ledger/account_code.h"
#include "ledger/bank_record.h"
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

constexpr int kValueCol = 40;
constexpr std::string_view kDigits7 = "9999999";

// The chart record whose code is exactly `code`, made current.
bool SeekAccount(Table& chart, const std::string& code) {
  return chart.Seek(code) && ChartRecord::Read(chart).ACCNUMBER == code;
}

// The fields with no bank shown, as the screen starts.
BankShown NoBank() {
  BankShown none;
  none.ACCNUM = EXPACC(none.BANKACCINT);
  return none;
}

}  // namespace

void BANK(Session& s) {
  BankList screen(s);
  screen.Run();
}

BankList::BankList(Session& s)
    : BankShown(NoBank()),
      s_(s),
      chart_(Table::Open(s.dir, s.files.ACCFILE, {s.files.ACCFILE})),
      banks_(Table::Open(s.dir, s.files.BNKFILE)) {}

void BankList::Run() {
  MENUT(s_, "BANK INFORMATION: BANK ENTRY");
  SetColour(s_, s_.NORMAL);
  Say(s_, 10, 28, "Bank number");
  Say(s_, 11, 28, "Description");
  Say(s_, 12, 20, "Bank account number");
  Say(s_, 13, 21, s_.TASKID + " account number");
  Say(s_, 14, 22, "Bank Sorting Code");
  const auto carry_out = [this] {
    if (s_.OPT == "A") {
      AddBank();
    } else if (s_.OPT == "C") {
      ChangeBank();
    } else if (s_.OPT == "D" && DeleteBank()) {
      Restore(NoBank());
      Show();
    }
  };
  RunMaintenanceLoop(s_, "BANK INFORMATION MENU",
                     {.enter = [this] { return EnterBank(); },
                      .browse = [this](int direction) { Browse(direction); },
                      .show = [this](bool) { Show(); },
                      .carry_out = carry_out,
                      .reads = {&banks_, &chart_}});
  SetColour(s_, s_.NORMAL);
}

// The form of A, C, D and E, repeated until the ledger account passes (a
// form left early with PgDn has not checked it). False on Esc, with the
// bank shown before the option back in the variables.
bool BankList::EnterBank() {
  const BankShown before = Save();
  const bool edit = IsOneOf(s_.OPT, "AC");
  ESCQUIT(s_);
  for (FIN = false; !FIN;) {
    SetColour(s_, s_.NORMAL);
    Form form = NewForm(s_);
    form.Get(10, kValueCol, BANKNUMBER, "99").Valid([this] { return VBNKNUM(BANKNUMBER); });
    if (edit) {
      form.Get(11, kValueCol, BANKDESCRI);
      form.Get(12, kValueCol, BANKACCEXT, kDigits7);
      form.Get(13, kValueCol, ACCNUM, s_.accfmt.ACCMASK).Valid([this] { return VBNKACC(ACCNUM); });
      form.Get(14, kValueCol, BANKSORT, kDigits7);
    }
    LASTKEY = form.Read();
    if (LASTKEY == kKeyEsc) {
      Restore(before);
      break;
    }
    // The number, the first field, is always checked on leaving it; the
    // account may have been skipped with PgDn.
    FIN = VBNKACC(ACCNUM);
  }
  ClearLineRow(s_, kMessageRow);
  ClearBoxRow(s_, kQuitRow);
  return LASTKEY != kKeyEsc;
}

void BankList::Browse(int direction) {
  if (BANKNUMBER == 0 || !FindBank(BANKNUMBER)) {
    // Nothing shown yet, or the bank shown is gone: start from the first.
    banks_.GoTop();
  } else {
    banks_.Skip(direction);
    if (banks_.Eof()) banks_.GoBottom();
    if (banks_.Bof()) banks_.GoTop();
  }
  if (!banks_.Eof()) {
    BANKNUMBER = BankRecord::Read(banks_).BNKID;
    Load();
  }
}

void BankList::Show() {
  SetColour(s_, s_.INFO);
  SayPic(s_, 10, kValueCol, static_cast<double>(BANKNUMBER), "99");
  Say(s_, 11, kValueCol, BANKDESCRI);
  SayPic(s_, 12, kValueCol, BANKACCEXT, kDigits7);
  SayPic(s_, 13, kValueCol, ACCNUM, s_.accfmt.ACCMASK);
  SayPic(s_, 14, kValueCol, BANKSORT, kDigits7);
  SetColour(s_, s_.NORMAL);
  BANKACCINT = COMACC(ACCNUM);
}

// The current bank record's fields, but its number, into the variables.
void BankList::Load() {
  const BankRecord bank = BankRecord::Read(banks_);
  BANKDESCRI = bank.BNKDESCRIP;
  BANKACCEXT = bank.BNKACCEXT;
  BANKSORT = bank.BNKSORT;
  BANKACCINT = bank.BNKACCINT;
  ACCNUM = EXPACC(BANKACCINT);
}

bool BankList::FindBank(int number) { return LocateBank(banks_, number); }

bool BankList::VBNKNUM(int number) {
  if (number <= 0) return false;
  const bool adding = s_.OPT == "A";
  if (!FindBank(number)) {
    if (adding) return true;
    ERRLST(s_, "Missing bank");
    return false;
  }
  if (adding) {
    ERRLST(s_, "Bank exists already");
    return false;
  }
  Load();
  if (s_.OPT == "C") {
    // The fields still to be edited show what the bank holds now.
    SetColour(s_, s_.GETCOL);
    Say(s_, 11, kValueCol, BANKDESCRI);
    SayPic(s_, 12, kValueCol, BANKACCEXT, kDigits7);
    SayPic(s_, 13, kValueCol, ACCNUM, s_.accfmt.ACCMASK);
    SayPic(s_, 14, kValueCol, BANKSORT, kDigits7);
    SetColour(s_, s_.NORMAL);
  }
  return true;
}

bool BankList::VBNKACC(std::string_view account) {
  if (!SeekAccount(chart_, COMACC(account))) {
    ERRLST(s_, "Missing " + s_.TASKID + " account");
    return false;
  }
  const std::string type = ChartRecord::Read(chart_).ACCTYPE;
  if (type != "A" && type != "L") {
    ERRLST(s_, "Account must be an asset or liablility account");
    return false;
  }
  return true;
}

void BankList::AddBank() {
  AuditedChange change(s_, banks_, FieldIs(BankRecord::kNumberField, BANKNUMBER),
                       "bank " + std::to_string(BANKNUMBER));
  BankRecord bank;
  bank.BNKID = BANKNUMBER;
  bank.BNKDESCRIP = BANKDESCRI;
  bank.BNKACCINT = BANKACCINT;
  bank.BNKACCEXT = BANKACCEXT;
  bank.BNKSORT = BANKSORT;
  bank.AppendTo(banks_);
  change.Commit();
}

void BankList::ChangeBank() {
  if (!FindBank(BANKNUMBER)) return;
  AuditedChange change(s_, banks_, FieldIs(BankRecord::kNumberField, BANKNUMBER),
                       "bank " + std::to_string(BANKNUMBER));
  BankRecord bank = BankRecord::Read(banks_);
  bank.BNKDESCRIP = BANKDESCRI;
  bank.BNKACCINT = BANKACCINT;
  bank.BNKACCEXT = BANKACCEXT;
  bank.BNKSORT = BANKSORT;
  bank.WriteTo(banks_);
  change.Commit();
}

// True when a visible record of `table` has `field` equal to the bank number.
bool BankList::Names(Table& table, std::string_view field, int number) {
  const std::string name(field);
  return table.Locate([&name, number](const Table& r) { return r.Int(name) == number; });
}

bool BankList::DeleteBank() {
  const FileNames& f = s_.files;
  Table history = Table::Open(s_.dir, f.TRNFILE);
  Table open_lines = Table::Open(s_.dir, f.ATNFILE);
  Table employees = Table::Open(s_.dir, f.EMPFILE);
  // A count that hides a line or an employee would let a bank in use go.
  if (ReportDamage(s_, {&history, &open_lines, &employees})) return false;
  if (Names(history, "TRNBANK", BANKNUMBER) || Names(open_lines, "TRNBANK", BANKNUMBER)) {
    ERRLST(s_, "Bank is used in transactions - cannot delete");
    return false;
  }
  if (Names(employees, "EMPBANK", BANKNUMBER)) {
    ERRLST(s_, "Bank used in employee records - cannot delete");
    return false;
  }
  if (!FindBank(BANKNUMBER)) return false;
  AuditedChange change(s_, banks_, FieldIs(BankRecord::kNumberField, BANKNUMBER),
                       "bank " + std::to_string(BANKNUMBER));
  banks_.Delete();
  banks_.Pack();
  change.Commit();
  return true;
}

}  // namespace kav
