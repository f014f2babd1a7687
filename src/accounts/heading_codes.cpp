#include "accounts/heading_codes.h"

#include "accounts/chart_browse.h"
#include "ledger/account_code.h"
#include "ledger/chart_record.h"
#include "ledger/formatting.h"
#include "platform/values/error.h"
#include "platform/terminal/keys.h"
#include "platform/values/money.h"
#include "platform/values/text.h"
#include "platform/storage/transaction.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/maintenance_loop.h"
#include "shell/prompts.h"
#include "shell/screen_rows.h"
#include "shell/audited_change.h"

// Invariants of the two charts, kept by the functions named:
//  - every heading record of the budget chart has its twin in the ledger
//    chart, with the same code, description and level (AddHeading,
//    ChangeHeading, DeleteHeading change both or neither);
//  - the records of a main heading's family carry the main heading's level
//    in both charts (ChangeHeading rewrites the family; VRLVL refuses another
//    level on a sub-heading);
//  - a heading with any record under it, in either chart, is not deleted
//    (InUse), so no account loses the heading its postings roll up into.

namespace kav {
namespace {

const std::string kBlankDescription(25, ' ');

bool IsHeadingRecord(const Table& chart) { return IFSHED(ChartCode(chart)); }

}  // namespace

void HEADCODE(Session& s) {
  HeadingCodes screen(s);
  screen.Run();
}

HeadingCodes::HeadingCodes(Session& s)
    : HeadingShown{.ACCNUM = s.accfmt.EMPTYACC,
                   .TACC = ACCSHD(s.accfmt.EMPTYACC),
                   .DESCRIPTIO = kBlankDescription,
                   .RLEVEL = " ",
                   .OLDRLEVEL = " "},
      s_(s),
      budget_(Table::Open(s.dir, s.files.BUDFILE, {s.files.BUDFILE})),
      ledger_(Table::Open(s.dir, s.files.ACCFILE, {s.files.ACCFILE})) {}

void HeadingCodes::Run() {
  MENUT(s_, "BUDGETING:  ENTER  HEADING  CODES");
  SetColour(s_, s_.NORMAL);
  Say(s_, 8, 2, "Heading Code:");
  Say(s_, 11, 2, "Heading Description:");
  Say(s_, 14, 2, "Number of accounts within this heading:");
  Say(s_, 17, 2, "Report Level:");
  RunMaintenanceLoop(s_, MENUTITLE + " MAIN MENU",
                     {.enter = [this] { return EnterCode(); },
                      .browse = [this](int direction) { Browse(direction); },
                      // Change showed its count while the code was checked.
                      .show = [this](bool escaped) { Show(escaped || s_.OPT != "C"); },
                      .carry_out = [this] { CarryOut(); },
                      .reads = {&budget_, &ledger_}});
  SetColour(s_, s_.NORMAL);
}

// The code entry of A, C, D and E. False on Esc, with the screen's heading
// as it was before the option.
bool HeadingCodes::EnterCode() {
  const HeadingShown before = Save();
  const bool edit = IsOneOf(s_.OPT, "AC");
  TACC = ACCSHD(ACCNUM);
  ESCQUIT(s_);
  for (FIN = false; !FIN;) {
    SetColour(s_, s_.NORMAL);
    Form form = NewForm(s_);
    form.Get(8, 16, TACC, s_.accfmt.SHDMASK).Valid([this] { return VACCNU(TACC); });
    if (edit) {
      OLDRLEVEL = RLEVEL;
      form.Get(11, 23, DESCRIPTIO);
      form.Get(17, 16, RLEVEL, "@! A").Valid([this] { return VRLVL(RLEVEL); });
    }
    if (form.Read() == kKeyEsc) {
      Restore(before);
      return false;
    }
    // The level is checked again: the form may have ended before reaching it.
    FIN = VRLVL(RLEVEL);
  }
  ACCNUM = COMACC(TACC + "-" + s_.accfmt.ACCACCBNK);
  return true;
}

void HeadingCodes::Browse(int direction) {
  const RecordPredicate heading = IsHeadingRecord;
  if (ACCNUM == s_.accfmt.EMPTYACC) {
    FirstWhere(budget_, heading);
  } else if (SeekCode(budget_, ACCNUM)) {
    MOVE(direction);
  } else {
    StepFromGap(budget_, ACCNUM, direction, heading);
  }
  if (!budget_.Eof() && !budget_.Bof()) {
    const ChartRecord heading = ChartRecord::Read(budget_);
    ACCNUM = ChartCode(budget_);
    RLEVEL = heading.ACCREPLVL;
    DESCRIPTIO = heading.ACCDESCRIP;
  }
  s_.OPT.assign(1, 'E');
  TACC = ACCSHD(ACCNUM);
}

void HeadingCodes::Show(bool recount) {
  SetColour(s_, s_.INFO);
  Say(s_, 8, 16, TACC);
  Say(s_, 11, 23, DESCRIPTIO);
  Say(s_, 17, 16, RLEVEL);
  if (recount) {
    OTHERACC(ACCNUM, OACC);
    SayPic(s_, 14, 42, static_cast<double>(OACC), "9999");
  }
  SetColour(s_, s_.NORMAL);
  ClearBoxRow(s_, kQuitRow);
  ClearLineRow(s_, kMessageRow);
}

void HeadingCodes::CarryOut() {
  if (s_.OPT == "A") {
    AddHeading();
  } else if (s_.OPT == "C") {
    ChangeHeading();
  } else if (s_.OPT == "D") {
    // A count of 0 is checked over the whole of both charts, whatever their
    // order: a heading with anything under it, in either chart, stays.
    if (OACC == 0 && (InUse(budget_) || InUse(ledger_))) OACC = 1;
    if (OACC == 0) {
      DeleteHeading();
    } else {
      ERRLST(s_, "Header in use - cannot be deleted");
    }
  }
}

bool HeadingCodes::VACCNU(std::string_view ACCN) {
  const AccountFormat& f = s_.accfmt;
  ACCNUM = COMACC(std::string(ACCN) + "-" + f.ACCACCBNK);
  if (ACCHED(ACCNUM) == f.ACCHEDMIN || ACCN.find(' ') != std::string_view::npos ||
      !ALPHANUM(ACCNUM)) {
    ERRLST(s_, "Illegal account number");
    return false;
  }
  const bool edit = IsOneOf(s_.OPT, "AC");
  RLEVEL.assign(1, ' ');
  DESCRIPTIO = kBlankDescription;
  if (ACCSUB(ACCNUM) != f.ACCSUBMIN) {
    if (!SeekCode(budget_, HEDCOD(ACCNUM))) {
      ERRLST(s_, "Missing Header account");
      return false;
    }
    if (edit) RLEVEL = OLDRLEVEL = ChartRecord::Read(budget_).ACCREPLVL;
  }
  const bool exists = SeekCode(budget_, ACCNUM);
  if (s_.OPT == "A") {
    if (exists) {
      ERRLST(s_, "Header already exists");
      return false;
    }
  } else {
    if (!exists) {
      ERRLST(s_, "Missing account");
      return false;
    }
    const ChartRecord heading = ChartRecord::Read(budget_);
    RLEVEL = OLDRLEVEL = heading.ACCREPLVL;
    DESCRIPTIO = heading.ACCDESCRIP;
  }
  if (edit) {
    // The fields still to be edited show what they now hold.
    SetColour(s_, s_.GETCOL);
    Say(s_, 11, 23, DESCRIPTIO);
    Say(s_, 17, 16, RLEVEL);
    if (s_.OPT == "C") {
      OTHERACC(ACCNUM, OACC);
      SetColour(s_, s_.INFO);
      SayPic(s_, 14, 42, static_cast<double>(OACC), "9999");
    }
    SetColour(s_, s_.NORMAL);
  }
  return true;
}

bool HeadingCodes::VRLVL(std::string_view RLVL) {
  if (RLVL.empty() || RLVL[0] == ' ') {
    ERRLST(s_, "Must enter a reporting level");
    return false;
  }
  const std::string code = COMACC(TACC + "-" + s_.accfmt.ACCACCBNK);
  if (ACCSUB(code) != s_.accfmt.ACCSUBMIN && RLVL.substr(0, 1) != OLDRLEVEL.substr(0, 1)) {
    return false;  // a sub-heading always has its main heading's level
  }
  return true;
}

void HeadingCodes::OTHERACC(std::string_view ACCNUM, int& NUM) {
  const std::string code(ACCNUM);
  const bool main = ACCSUB(code) == s_.accfmt.ACCSUBMIN;
  NUM = 0;
  if (SeekCode(budget_, code)) {
    while (!budget_.Eof()) {
      const std::string at = ChartCode(budget_);
      if (main ? ACCHED(at) != ACCHED(code) : SHDCOD(at) != SHDCOD(code)) break;
      ++NUM;
      budget_.Skip(1);
    }
  }
  if (NUM > 0) --NUM;  // the heading itself
  SeekCode(budget_, code);
}

void HeadingCodes::MOVE(int DIRECTION) { SkipUntil(budget_, DIRECTION, IsHeadingRecord); }

// Another record of `chart` under the heading on screen, wherever it stands.
bool HeadingCodes::InUse(Table& chart) {
  const std::string code = ACCNUM;
  const bool main = ACCSUB(code) == s_.accfmt.ACCSUBMIN;
  return chart.Locate([code, main](const Table& t) {
    const std::string at = ChartCode(t);
    if (at == code) return false;
    return main ? ACCHED(at) == ACCHED(code) : SHDCOD(at) == SHDCOD(code);
  });
}

void HeadingCodes::AddHeading() {
  AuditedChange change(s_, ledger_, FieldIs(ChartRecord::kNumberField, ACCNUM),
                       "heading " + std::string(TrimRight(EXPACC(ACCNUM))));
  ChartRecord heading{.ACCNUMBER = ACCNUM,
                      .ACCDESCRIP = DESCRIPTIO,
                      .ACCTYPE = "E",
                      .ACCREPLVL = RLEVEL,
                      .ACCBUDACC = ACCNUM,
                      .ACCBAL = Money()};
  heading.AppendTo(budget_);
  if (SeekCode(ledger_, ACCNUM)) {
    // The ledger chart has it already (an older or imported chart): it takes
    // the heading's text and level and keeps its balance, so no code is
    // there twice.
    ChartRecord held = ChartRecord::Read(ledger_);
    held.ACCDESCRIP = DESCRIPTIO;
    held.ACCREPLVL = RLEVEL;
    held.ACCTYPE = "E";
    held.WriteTo(ledger_);
  } else {
    heading.ACCBUDACC = s_.accfmt.EMPTYACC;
    heading.AppendTo(ledger_);
  }
  change.Commit();
  SeekCode(budget_, ACCNUM);
}

void HeadingCodes::ChangeHeading() {
  AuditedChange change(s_, ledger_, FieldIs(ChartRecord::kNumberField, ACCNUM),
                       "heading " + std::string(TrimRight(EXPACC(ACCNUM))));
  const std::string heading = ACCHED(ACCNUM);
  for (Table* chart : {&budget_, &ledger_}) {
    if (SeekCode(*chart, ACCNUM)) {
      ChartRecord held = ChartRecord::Read(*chart);
      held.ACCDESCRIP = DESCRIPTIO;
      held.ACCREPLVL = RLEVEL;
      held.WriteTo(*chart);
    }
    if (OLDRLEVEL != RLEVEL && chart->Seek(heading)) {
      // The family is contiguous in code order; the key is not touched.
      while (!chart->Eof() && ACCHED(ChartCode(*chart)) == heading) {
        ChartRecord member = ChartRecord::Read(*chart);
        member.ACCREPLVL = RLEVEL;
        member.WriteTo(*chart);
        chart->Skip(1);
      }
    }
  }
  change.Commit();
  SeekCode(budget_, ACCNUM);
}

void HeadingCodes::DeleteHeading() {
  AuditedChange change(s_, ledger_, FieldIs(ChartRecord::kNumberField, ACCNUM),
                       "heading " + std::string(TrimRight(EXPACC(ACCNUM))));
  for (Table* chart : {&budget_, &ledger_}) {
    if (SeekCode(*chart, ACCNUM)) {
      chart->Delete();
      chart->Pack();
    }
  }
  change.Commit();
}

}  // namespace kav
