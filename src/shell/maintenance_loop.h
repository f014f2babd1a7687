// The option loop shared by the record-maintenance screens: the browsing bar,
// Q to leave, A/C/D/E through the screen's entry form, N/P to browse, the
// record shown, and the option carried out unless its form was left with Esc.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav {

// What a maintenance screen does at each step of its loop.
struct MaintenanceSteps {
  std::function<bool()> enter;      // the form of A/C/D/E; false on Esc
  std::function<void(int)> browse;  // N (+1) or P (-1)
  std::function<void(bool)> show;   // the record, told whether the form was escaped
  std::function<void()> carry_out;  // acts on s.OPT once the form is complete
  std::vector<const Table*> reads;  // the tables the screen holds open
};

// Runs the option bar until Q, with quit_title naming the menu Q returns to.
// A KavError from carry_out is shown by ERRLST and the loop goes on. A damaged
// table of `reads` is named once as the loop starts (ReportDamage) and
// refuses A, C and D before their form; E, N and P read on.
void RunMaintenanceLoop(Session& s, std::string_view quit_title, const MaintenanceSteps& steps);

// True when the option OPT is one letter and one of `letters` ("AC": the
// options whose form edits the record).
bool IsOneOf(std::string_view OPT, std::string_view letters);

}  // namespace kav
