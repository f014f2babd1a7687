#include "shell/maintenance_loop.h"

#include <string>

#include "platform/error.h"
#include "shell/frame.h"
#include "shell/prompts.h"

namespace kav {

void RunMaintenanceLoop(Session& s, std::string_view quit_title, const MaintenanceSteps& steps) {
  for (;;) {
    GETOPT8(s, s.OPT, quit_title);
    if (s.OPT == "Q") break;
    bool escaped = false;
    if (s.OPT == "A" || s.OPT == "C" || s.OPT == "D" || s.OPT == "E") {
      escaped = !steps.enter();
    } else if (s.OPT == "N" || s.OPT == "P") {
      steps.browse(s.OPT == "N" ? 1 : -1);
    }
    steps.show(escaped);
    if (escaped) continue;
    try {
      steps.carry_out();
    } catch (const KavError& e) {
      ERRLST(s, e.what());
    }
  }
}

}  // namespace kav
