/*
 * Shows the banking menu from one table of entries and runs the procedure behind the letter
 * chosen. BANKINFO goes round until Q: it draws the entries, reads a letter, finds and marks its
 * entry, has GETACTION check the access position the entry names, and then runs it. The same table
 * feeds the drawing, the mask of accepted letters and the lookup.
 */
#include "banking/banking_menu.h"

#include "banking/banks.h"
#include "banking/cheque_books.h"
#include "banking/reconciliation_screen.h"
#include "banking/reconciliation_statements.h"
#include "banking/registers.h"
#include "banking/statement_import_screen.h"
#include "shell/access_window.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/letter_menu.h"
#include "shell/prompts.h"

namespace kav {
namespace {

// Letter, row, column, label, procedure, the letter of its access position.
constexpr BankingMenuEntry kEntries[] = {
    {'A', 8, 6, "Update list of Banks", BANK, 'A'},
    {'B', 10, 6, "Update CHK_ID Numbers", ENTCHECK, 'B'},
    {'C', 12, 6, "Print Unused CHK_IDs", CHKNUREP, 'C'},
    {'D', 14, 6, "Print Used CHK_IDs", CHKUSREP, 'D'},
    {'E', 8, 40, "Summary Bank Reconciliation", CHKRCSUM, 'E'},
    {'F', 10, 40, "Detail Bank Reconciliation", CHKRCDET, 'F'},
    {'G', 12, 40, "Prepare Bank Reconciliation", CHKCHNG, 'G'},
    {'H', 14, 40, "Print Deposits Report", DEPUSREP, 'H'},
    {'I', 16, 6, "Import Bank Statement", STMTIMP, 'G'},
};

// GETOPD marks the chosen letter where the two columns put it (I under H);
// an entry that stands elsewhere is marked where it stands.
void MarkChoice(Session& s, const BankingMenuEntry& e) {
  const int right_row = (e.letter - 'E') * 2 + 8;
  if (e.letter < 'E' || (e.row == right_row && e.col == 40)) return;
  const std::string mark = std::string(1, e.letter) + s.PROMPT;
  SetColour(s, s.NORMAL);
  Say(s, right_row, 40, std::string(mark.size(), ' '));
  SetColour(s, s.HILITE);
  Say(s, e.row, e.col, mark);
  SetColour(s, s.NORMAL);
}

constexpr std::string_view kChequeWord = "CHK_ID";

void Draw(Session& s) {
  MENUT(s, "BANK INFORMATION MENU");
  DrawMenuEntries(s, BankingMenuEntries(),
                  [&s](const BankingMenuEntry& e) { return BankingMenuLabel(s, e); });
}

}  // namespace

std::span<const BankingMenuEntry> BankingMenuEntries() { return kEntries; }

std::string BankingMenuLabel(const Session& s, const BankingMenuEntry& entry) {
  return FillPlaceholder(entry.label, kChequeWord, s.CHK_ID);
}

void BANKINFO(Session& s) {
  const std::string entered = s.SCNID;
  for (;;) {
    // The last round may have added its letter, which comes off before the menu is drawn again.
    s.SCNID = entered;
    Draw(s);
    GETOPD(s, s.OPT, MenuMask(BankingMenuEntries()), 8, 6, 40, "E", "SYSTEM MAIN");
    if (s.OPT == "Q") break;
    const BankingMenuEntry* e = FindByLetter(BankingMenuEntries(), s.OPT);
    if (e == nullptr) continue;
    MarkChoice(s, *e);
    std::string governing(1, e->access);
    GETACTION(s, governing, s.ACTION, kBankingMenuAccessOffset);
    if (governing == " ") continue;  // no access: GETACTION said so
    s.SCNID = entered + s.OPT;
    e->run(s);
  }
  s.SCNID = entered;
}

}  // namespace kav
