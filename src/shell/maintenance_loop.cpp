#include "shell/maintenance_loop.h"

#include <string>

#include "platform/values/error.h"
#include "shell/damaged_tables.h"
#include "shell/frame.h"
#include "shell/prompts.h"

namespace kav {

void RunMaintenanceLoop(Session& s, std::string_view quit_title, const MaintenanceSteps& steps) {
  ReportDamage(s, steps.reads);
  for (;;) {
    GETOPT8(s, s.OPT, quit_title);
    if (s.OPT == "Q") break;
    // Starting the next round here means that neither the form nor carry_out runs on a damaged
    // table.
    if ((s.OPT == "A" || s.OPT == "C" || s.OPT == "D") && ReportDamage(s, steps.reads)) continue;
    bool escaped = false;
    if (s.OPT == "A" || s.OPT == "C" || s.OPT == "D" || s.OPT == "E") {
      escaped = !steps.enter();
    } else if (s.OPT == "N" || s.OPT == "P") {
      steps.browse(s.OPT == "N" ? 1 : -1);
    }
    // Called even after Esc, so the screen can show the record again in place of the abandoned
    // entries.
    steps.show(escaped);
    if (escaped) continue;
    try {
      steps.carry_out();
    } catch (const KavError& e) {
      ERRLST(s, e.what());
    }
  }
}

bool IsOneOf(std::string_view OPT, std::string_view letters) {
  return OPT.size() == 1 && letters.find(OPT[0]) != std::string_view::npos;
}

}  // namespace kav
