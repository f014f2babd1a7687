#include "banking/banking_menu.h"

#include "banking/banks.h"
#include "banking/cheque_books.h"
#include "banking/reconciliation_screen.h"
#include "banking/reconciliation_statements.h"
#include "banking/registers.h"
#include "shell/access_window.h"
#include "shell/frame.h"
#include "shell/letter_menu.h"
#include "shell/prompts.h"

namespace kav {
namespace {

// Letter, row, column, label, procedure.
constexpr BankingMenuEntry kEntries[] = {
    {'A', 8, 6, "Update list of Banks", BANK},
    {'B', 10, 6, "Update CHK_ID Numbers", ENTCHECK},
    {'C', 12, 6, "Print Unused CHK_IDs", CHKNUREP},
    {'D', 14, 6, "Print Used CHK_IDs", CHKUSREP},
    {'E', 8, 40, "Summary Bank Reconciliation", CHKRCSUM},
    {'F', 10, 40, "Detail Bank Reconciliation", CHKRCDET},
    {'G', 12, 40, "Prepare Bank Reconciliation", CHKCHNG},
    {'H', 14, 40, "Print Deposits Report", DEPUSREP},
};

constexpr std::string_view kChequeWord = "CHK_ID";

}  // namespace

std::span<const BankingMenuEntry> BankingMenuEntries() { return kEntries; }

std::string BankingMenuLabel(const Session& s, const BankingMenuEntry& entry) {
  return FillPlaceholder(entry.label, kChequeWord, s.CHK_ID);
}

void BANKINFO(Session& s) {
  RunLetterMenu(
      s, "BANK INFORMATION MENU", "SYSTEM MAIN", BankingMenuEntries(),
      [&s](const BankingMenuEntry& e) { return BankingMenuLabel(s, e); },
      [&s](const BankingMenuEntry&) {
        GETACTION(s, s.OPT, s.ACTION, kBankingMenuAccessOffset);
        return s.OPT != " ";  // GETACTION said why not
      });
}

}  // namespace kav
