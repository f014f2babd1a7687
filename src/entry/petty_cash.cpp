/*
 * Sets up petty-cash entry as a variant of the journal screens: PETTY runs the type P batch
 * screen, whose enter hook leads through PETENTRY into the shared reference loop.
 */
#include "entry/petty_cash.h"

#include <utility>

#include "entry/journals.h"

namespace kav {

void PETTY(Session& s) {
  BatchScreen::Hooks hooks;
  hooks.enter = [](BatchScreen& b) { PETENTRY(b.s, b.t, b.BATCHID, b.BATCHDATE); };
  BatchScreen screen(s, "P", std::move(hooks));
  screen.Run();
}

void PETENTRY(Session& s, BatchTables& t, int BATCHID, const std::string& DAT) {
  // The prefix and four typed characters fill the six of a reference, so 0012 becomes PC0012.
  const ReferenceScreen screen{.title = "PETTY CASH REQUISITIONS",
                               .label = "Petty Cash voucher No:",
                               .label_col = 1,
                               .field_col = 24,
                               .width = 4,
                               .prefix = "PC",
                               .RETSCN = "PETTY CASH REQUISITION screen",
                               .XTRNTYPE = "P"};
  RunReferenceScreen(s, t, BATCHID, DAT, screen);
}

}  // namespace kav
