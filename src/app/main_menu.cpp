#include "app/main_menu.h"

#include <utility>

#include "accounts/accounts.h"
#include "accounts/heading_codes.h"
#include "accounts/reporting_levels.h"
#include "app/extended_options.h"
#include "banking/banking_menu.h"
#include "entry/cheques.h"
#include "entry/deposits.h"
#include "entry/end_of_period.h"
#include "entry/journals.h"
#include "entry/petty_cash.h"
#include "entry/posting.h"
#include "platform/values/text.h"
#include "reports/report_menu.h"
#include "shell/access_window.h"
#include "shell/frame.h"
#include "shell/letter_menu.h"
#include "shell/prompts.h"
#include "shell/screen_rows.h"

namespace kav {
namespace {

// Letter, row, column, label, access position, procedure, end-of-period rule.
constexpr MainMenuEntry kEntries[] = {
    {'A', 7, 4, "Enter Heading Codes", 1, HEADCODE, false},
    {'B', 9, 4, "Enter Reporting Levels", 2, REPLEVEL, false},
    {'C', 11, 4, "Account Modifications", 3, ACCMOD, false},
    {'D', 13, 4, "GL Reports Menu", 4, GLREPORT, false},
    {'E', 15, 4, "Enter Journals", 5, JOURNAL, false},
    {'F', 17, 4, "Enter Bank Deposits", 6, DEPOSIT, false},
    {'G', 7, 38, "Enter CHK_ID Requisitions", 7, CHECK, false},
    {'H', 9, 38, "Enter Petty Cash Requisitions", 8, PETTY, false},
    {'I', 11, 38, "Post Transactions", 9, POSTTRN, false},
    {'J', 13, 38, "Complete End of Period Processing", 10, ENDPERP, true},
    {'K', 15, 38, "Banking Menu", 11, BANKINFO, false},
    {'L', 17, 38, "Extended Options", 12, KAVEXTOP, false},
};

constexpr std::string_view kChequeWord = "CHK_ID";

void Run(Session& s, const MainMenuEntry& e) {
  if (e.needs_eopok && !s.EOPOK) {
    // End of period waits for a session date after the current period,
    // whatever the access string says.
    ERRLST(s, "No access allowed");
  } else {
    e.run(s);
  }
}

}  // namespace

std::span<const MainMenuEntry> MainMenuEntries() { return kEntries; }

std::string MainMenuLabel(const Session& s, const MainMenuEntry& entry) {
  return FillPlaceholder(entry.label, kChequeWord, s.CHK_ID);
}

void MainMenu(Session& s, std::string opening) {
  const std::string mask = MenuMask(MainMenuEntries());
  std::string left = std::move(opening);  // the message the last choice left on the message line
  for (;;) {
    s.SCNID = "TOP";
    MENUT(s, "SYSTEM MAIN MENU");
    ACCESSWIND(s);
    // Outside the current period every redraw shows the date warning; a
    // refusal of the choice just made ("No access allowed", unposted batches
    // at end of period) must not vanish under it. The warning comes back at
    // the next redraw.
    if (!left.empty()) ERRLST(s, left);
    DrawMenuEntries(s, MainMenuEntries(),
                    [&s](const MainMenuEntry& e) { return MainMenuLabel(s, e); });
    GETOPD(s, s.OPT, mask, 7, 4, 38, "G", " DOS");
    ClearLineRow(s, kStatusRow);
    if (s.OPT == "Q") return;
    GETACTION(s, s.OPT, s.ACTION, 1);
    s.SCNID = s.OPT;
    if (const MainMenuEntry* e = FindByLetter(MainMenuEntries(), s.OPT)) Run(s, *e);
    // The function's tables were its own locals: all are closed by now.
    left = TrimRight(s.screen.Cp437Text(kMessageRow, 0, 79));
  }
}

}  // namespace kav
