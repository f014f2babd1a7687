/*
 * Adds, changes, deletes, looks up and browses one-letter reporting levels, one on screen at a
 * time. Run hands the maintenance loop callbacks that work through the shared fields REPLEVEL and
 * DESCRIP: EnterLevel fills them by way of VALIDRL, Browse refills them from the level table, and
 * CarryOut writes them to it. The budget chart is only searched, so that a level an account still
 * carries is not deleted. The marks gap_ and past_end_ let browsing go on when the level on screen
 * is not where the table stands.
 */
#include "accounts/reporting_levels.h"

#include "ledger/chart_record.h"
#include "platform/values/error.h"
#include "platform/terminal/keys.h"
#include "platform/storage/transaction.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/maintenance_loop.h"
#include "shell/prompts.h"
#include "shell/audited_change.h"

namespace kav {
namespace {

const std::string kBlankDescription(30, ' ');

}  // namespace

void REPLEVEL(Session& s) {
  ReportingLevels screen(s);
  screen.Run();
}

ReportingLevels::ReportingLevels(Session& s)
    : LevelShown{.DESCRIP = kBlankDescription},
      s_(s),
      levels_(Table::Open(s.dir, s.files.RPLFILE)),
      budget_(Table::Open(s.dir, s.files.BUDFILE)) {}

void ReportingLevels::Run() {
  MENUT(s_, "BUDGETING:  REPORT  DESCRIPTION  ENTRY");
  SetColour(s_, s_.NORMAL);
  Say(s_, 10, 28, "Report level");
  Say(s_, 11, 29, "Description");
  const auto show = [this](bool) {
    SetColour(s_, s_.INFO);
    Say(s_, 10, 41, REPLEVEL);
    Say(s_, 11, 41, DESCRIP);
    SetColour(s_, s_.NORMAL);
  };
  RunMaintenanceLoop(s_, MENUTITLE + " MAIN MENU",
                     {.enter = [this] { return EnterLevel(); },
                      .browse = [this](int direction) { Browse(direction); },
                      .show = show,
                      .carry_out = [this] { CarryOut(); },
                      .reads = {&levels_, &budget_}});
  SetColour(s_, s_.NORMAL);
}

// The level entry of A, C, D and E. False on Esc, with the level on screen
// as it was and the description blank, as the entry left it.
bool ReportingLevels::EnterLevel() {
  past_end_ = false;
  // Blanked before Save, so that Esc puts back a blank description and not the one of the level
  // shown earlier.
  DESCRIP = kBlankDescription;
  const LevelShown before = Save();
  ESCQUIT(s_);
  SetColour(s_, s_.NORMAL);
  Form form = NewForm(s_);
  form.Get(10, 41, REPLEVEL, "!").Valid([this] { return VALIDRL(REPLEVEL); });
  if (IsOneOf(s_.OPT, "AC")) form.Get(11, 41, DESCRIP);
  if (form.Read() == kKeyEsc) {
    Restore(before);
    return false;
  }
  return true;
}

void ReportingLevels::Browse(int direction) {
  const std::string level = REPLEVEL;
  if (level == " ") {
    // A blank level means none has been shown yet, so Next and Prev both start at the first
    // record.
    levels_.GoTop();
  } else if (direction < 0 && past_end_) {
    // Next ran past the last level, which stayed on screen: Prev comes back
    // to it, one step back from the end.
    levels_.GoBottom();
  } else if (levels_.Locate([level](const Table& t) { return t.Str("RPLID") == level; })) {
    levels_.Skip(direction);
  } else if (gap_ > 0) {
    // The level on screen was deleted: Next shows the one entered after it,
    // Prev the one before.
    if (direction > 0) {
      levels_.Goto(gap_);
    } else {
      // With records 1 to 4 and record 3 deleted, gap_ is 3 and the old record 4 has become 3:
      // Next goes to 3, Prev to 2. When record 1 was deleted, Prev stays at 1, as there is no
      // record 0.
      levels_.Goto(gap_ > 1 ? gap_ - 1 : 1);
    }
  } else {
    levels_.Skip(direction);
  }
  // At the end the fields keep the last level, so this mark is what tells the next Prev that the
  // table stands beyond it.
  past_end_ = levels_.Eof();
  if (!levels_.Eof()) {
    REPLEVEL = levels_.Str("RPLID");
    DESCRIP = levels_.Str("RPLDESCRIP");
  }
  s_.OPT.assign(1, 'E');
}

void ReportingLevels::CarryOut() {
  const std::string level = REPLEVEL;
  auto on_screen = [level](const Table& t) { return t.Str("RPLID") == level; };
  // Each change is whole: a record is never left half-written.
  if (s_.OPT == "A") {
    AuditedChange change(s_, levels_, FieldIs("RPLID", REPLEVEL), "reporting level " + REPLEVEL);
    // Appends without looking for a duplicate: VALIDRL refused an existing level when the letter
    // was entered.
    levels_.AppendBlank();
    levels_.SetStr("RPLID", REPLEVEL);
    levels_.SetStr("RPLDESCRIP", DESCRIP);
    change.Commit();
  } else if (s_.OPT == "C") {
    if (!levels_.Locate(on_screen)) return;
    AuditedChange change(s_, levels_, FieldIs("RPLID", REPLEVEL), "reporting level " + REPLEVEL);
    levels_.SetStr("RPLDESCRIP", DESCRIP);
    change.Commit();
  } else if (s_.OPT == "D") {
    if (budget_.Locate(
            [level](const Table& t) { return ChartRecord::Read(t).ACCREPLVL == level; })) {
      ERRLST(s_, "Reporting level used - cannot delete");
      return;
    }
    if (!levels_.Locate(on_screen)) return;
    // Taken before Pack, which closes the hole and renumbers the records after it; afterwards this
    // number belongs to the level that followed.
    gap_ = levels_.RecNo();
    AuditedChange change(s_, levels_, FieldIs("RPLID", REPLEVEL), "reporting level " + REPLEVEL);
    levels_.Delete();
    levels_.Pack();
    change.Commit();
  }
}

bool ReportingLevels::VALIDRL(std::string_view RLEVEL) {
  // An empty entry counts as a blank and is refused like one. Lower-case letters fail the range
  // check too, as nothing here turns them into capitals.
  const unsigned char c = RLEVEL.empty() ? ' ' : static_cast<unsigned char>(RLEVEL[0]);
  if (c < 'A' || c > 'Z') {
    ERRLST(s_, "Invalid report level - range is A .. Z");
    return false;
  }
  const std::string level(1, static_cast<char>(c));
  const bool found = levels_.Locate([level](const Table& t) { return t.Str("RPLID") == level; });
  if (!found) {
    if (s_.OPT == "A") return true;
    ERRLST(s_, "Reporting level does not exist");
    return false;
  }
  if (s_.OPT == "A") {
    ERRLST(s_, "Reporting level already defined");
    return false;
  }
  DESCRIP = levels_.Str("RPLDESCRIP");
  return true;
}

}  // namespace kav
