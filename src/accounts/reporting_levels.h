// The reporting-level screen (main menu B): the letters A to Z that group the
// chart in the level reports, each with the description printed as its
// group title. Levels are kept, and browsed, in the order they were entered.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav {

// Runs the reporting-level screen until Quit, then closes its tables.
void REPLEVEL(Session& s);

// What the reporting-level screen shows of one level.
struct LevelShown {
  std::string REPLEVEL = " ";  // the level on screen
  std::string DESCRIP;         // its description, 30 characters
};

// The screen's private variables and its validation. The level table and the
// budget chart are open, without index, while it lives.
struct ReportingLevels : LevelShown {
  explicit ReportingLevels(Session& s);
  void Run();

  // The level field: a capital A to Z that exists (or, for Add, does not).
  // For an existing level loads DESCRIP and leaves the table on it. False
  // after showing why.
  bool VALIDRL(std::string_view RLEVEL);

  std::string MENUTITLE = "BUDGET";

 private:
  // The shown fields as one whole: kept before an option, put back when it is
  // left with Esc, so that no field can be forgotten on the way.
  LevelShown Save() const { return *this; }
  void Restore(const LevelShown& shown) { static_cast<LevelShown&>(*this) = shown; }
  bool EnterLevel();
  void Browse(int direction);
  void CarryOut();

  Session& s_;
  Table levels_;      // RPLFILE, in entry order
  Table budget_;      // the budget chart, searched for levels in use
  uint32_t gap_ = 0;  // record number a deleted level left; browsing resumes there
  bool past_end_ = false;  // the last Next ran past the last level
};

}  // namespace kav
