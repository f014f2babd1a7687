// The heading-code screen (main menu A): main headings (ABCD-00) and
// sub-headings (ABCD-01) of the chart. Headings are kept on the budget chart
// and every addition, change and deletion is mirrored into the ledger chart,
// so both charts carry the same headings.
#pragma once

#include <string>
#include <string_view>

#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav {

// Runs the heading-code screen until Quit, then closes its tables.
void HEADCODE(Session& s);

// What the heading-code screen shows of one heading.
struct HeadingShown {
  std::string ACCNUM;  // the compact code on screen
  std::string TACC;    // the code in screen form
  std::string DESCRIPTIO;
  std::string RLEVEL;
  std::string OLDRLEVEL;
  int OACC = 0;
};

// The screen's private variables and the procedures that share them. Both
// charts stay open, with their account-number index, while it lives; the
// heading chart (budget chart) is the one searched, counted and stepped.
struct HeadingCodes : HeadingShown {
  explicit HeadingCodes(Session& s);
  void Run();

  // The code field. ACCN is the screen form ("ABCD-01"); sets ACCNUM,
  // DESCRIPTIO, RLEVEL, OLDRLEVEL and, for Change, OACC. False after
  // showing why the code cannot be used for the option in s.OPT.
  bool VACCNU(std::string_view ACCN);
  // The level field: not blank, and a sub-heading keeps the level it had
  // (refused without a message).
  bool VRLVL(std::string_view RLVL);
  // NUM = the records under the heading ACCNUM (its sub-headings and
  // accounts), leaving the chart on the heading, or at end of file.
  void OTHERACC(std::string_view ACCNUM, int& NUM);
  // Steps DIRECTION (1 or -1) to the next heading record, or the end.
  void MOVE(int DIRECTION);

  // The changes, each made whole in both charts or not at all (KavError
  // out, both charts as they were).
  void AddHeading();
  void ChangeHeading();
  void DeleteHeading();

  bool FIN = false;
  std::string MENUTITLE = "BUDGET";

 private:
  // The shown fields as one whole: kept before an option, put back when it is
  // left with Esc, so that no field can be forgotten on the way.
  HeadingShown Save() const { return *this; }
  void Restore(const HeadingShown& shown) { static_cast<HeadingShown&>(*this) = shown; }
  bool EnterCode();
  void Browse(int direction);
  void Show(bool recount);
  void CarryOut();
  bool InUse(Table& chart);

  Session& s_;
  Table budget_;  // the heading chart (XBFILE)
  Table ledger_;  // the ledger chart (ACCFILE)
};

}  // namespace kav
