#include "banking/banking_menu.h"

#include "banking/banks.h"
#include "banking/cheque_books.h"
#include "banking/reconciliation_screen.h"
#include "banking/reconciliation_statements.h"
#include "banking/registers.h"
#include "shell/access_window.h"
#include "shell/frame.h"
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

const BankingMenuEntry* Find(const std::string& OPT) {
  if (OPT.size() != 1) return nullptr;
  for (const BankingMenuEntry& e : kEntries) {
    if (e.letter == OPT[0]) return &e;
  }
  return nullptr;
}

void Draw(Session& s) {
  MENUT(s, "BANK INFORMATION MENU");
  for (const BankingMenuEntry& e : kEntries) {
    std::string line(1, e.letter);
    line += s.PROMPT;
    line += BankingMenuLabel(s, e);
    s.screen.Say(e.row, e.col, line);
  }
}

}  // namespace

std::span<const BankingMenuEntry> BankingMenuEntries() { return kEntries; }

std::string BankingMenuLabel(const Session& s, const BankingMenuEntry& entry) {
  std::string label(entry.label);
  const size_t at = label.find(kChequeWord);
  if (at != std::string::npos) label.replace(at, kChequeWord.size(), s.CHK_ID);
  return label;
}

void BANKINFO(Session& s) {
  const std::string entered = s.SCNID;
  for (;;) {
    s.SCNID = entered;
    Draw(s);
    GETOPD(s, s.OPT, "ABCDEFGHQ", 8, 6, 40, "E", "SYSTEM MAIN");
    if (s.OPT == "Q") break;
    GETACTION(s, s.OPT, s.ACTION, kBankingMenuAccessOffset);
    const BankingMenuEntry* e = Find(s.OPT);
    if (e == nullptr) continue;  // no access: GETACTION said so
    if (e->run == nullptr) {
      ERRLST(s, BankingMenuLabel(s, *e) + " is not available yet");
      continue;
    }
    s.SCNID = entered + s.OPT;
    e->run(s);
  }
  s.SCNID = entered;
}

}  // namespace kav
