#include "banking/banking_menu.h"

#include <vector>

#include "banking/banks.h"
#include "banking/cheque_books.h"
#include "banking/reconciliation_screen.h"
#include "banking/reconciliation_statements.h"
#include "banking/registers.h"
#include "banking/statement_import_screen.h"
#include "shell/letter_menu.h"

namespace kav {
namespace {

using F = FileNames;

const std::vector<ReportRow>& Rows() {
  static const std::vector<ReportRow> rows = {
      {.letter = 'A',
       .row = 8,
       .col = 6,
       .label = "Update list of Banks",
       .access = 24,
       .run = BANK,
       .commands = {}},
      {.letter = 'B',
       .row = 10,
       .col = 6,
       .label = "Update CHK_ID Numbers",
       .access = 25,
       .run = ENTCHECK,
       .commands = {}},
      {.letter = 'C',
       .row = 12,
       .col = 6,
       .label = "Print Unused CHK_IDs",
       .access = 26,
       .run = CHKNUREP,
       .commands = {{.name = "unused-cheques",
                     .what = "the runs of unused numbers of the cheque books",
                     .options = {"from-bank N", "to-bank N", "from-cheque N", "to-cheque N"},
                     .paged = false,
                     .tables = {&F::CHKFILE, &F::BNKFILE},
                     .run = UnusedChequesFromOptions}}},
      {.letter = 'D',
       .row = 14,
       .col = 6,
       .label = "Print Used CHK_IDs",
       .access = 27,
       .run = CHKUSREP,
       .commands = {{.name = "cheque-register",
                     .what = "the cheques written, the ledger's own (G) or the payroll's (P)",
                     .options = {"cheques G|P", "from-bank N", "to-bank N", "from-cheque N",
                                 "to-cheque N", "start DATE", "finish DATE", "from-employee KEY",
                                 "to-employee KEY", "order A|C|D"},
                     .paged = false,
                     .tables = {&F::TRNFILE, &F::ATNFILE, &F::BNKFILE},
                     .run = ChequeRegisterFromOptions}}},
      {.letter = 'H',
       .row = 14,
       .col = 40,
       .label = "Print Deposits Report",
       .access = 31,
       .run = DEPUSREP,
       .commands = {{.name = "deposit-register",
                     .what = "the bank deposits",
                     .options = {"from-bank N", "to-bank N", "from-deposit REF", "to-deposit REF",
                                 "start DATE", "finish DATE", "order A|P|D"},
                     .paged = false,
                     .tables = {&F::TRNFILE, &F::ATNFILE, &F::BNKFILE},
                     .run = DepositRegisterFromOptions}}},
      {.letter = 'E',
       .row = 8,
       .col = 40,
       .label = "Summary Bank Reconciliation",
       .access = 28,
       .run = CHKRCSUM,
       .commands =
           {{.name = "reconciliation-summary",
             .what = "per bank: the statement balance, the unpresented totals and the difference",
             .options = {"from-bank N", "to-bank N", "statement AMOUNT|BANK=AMOUNT,..."},
             .paged = false,
             .tables = {&F::BNKFILE, &F::ACCFILE},
             .run = SummaryStatementsFromOptions}}},
      {.letter = 'F',
       .row = 10,
       .col = 40,
       .label = "Detail Bank Reconciliation",
       .access = 29,
       .run = CHKRCDET,
       .commands = {{.name = "reconciliation-detail",
                     .what = "per bank: every unpresented item and the difference",
                     .options = {"from-bank N", "to-bank N", "statement AMOUNT|BANK=AMOUNT,..."},
                     .paged = false,
                     .tables = {&F::BNKFILE, &F::ACCFILE, &F::BRDFILE, &F::BRCFILE, &F::BRBFILE},
                     .run = DetailStatementsFromOptions}}},
      {.letter = 'G',
       .row = 12,
       .col = 40,
       .label = "Prepare Bank Reconciliation",
       .access = 30,
       .run = CHKCHNG,
       .commands = {}},
      // It marks items presented as the reconciliation does: governed by
      // the reconciliation's position.
      {.letter = 'I',
       .row = 16,
       .col = 6,
       .label = "Import Bank Statement",
       .access = 30,
       .run = STMTIMP,
       .commands = {}},
  };
  return rows;
}

constexpr std::string_view kChequeWord = "CHK_ID";

}  // namespace

std::span<const ReportRow> BankingMenuEntries() { return Rows(); }

std::string BankingMenuLabel(const Session& s, const ReportRow& row) {
  return FillPlaceholder(row.label, kChequeWord, s.CHK_ID);
}

void BANKINFO(Session& s) {
  RunLetterMenu(
      s, "BANK INFORMATION MENU", "SYSTEM MAIN", BankingMenuEntries(),
      [&s](const ReportRow& r) { return BankingMenuLabel(s, r); },
      [&s](const ReportRow& r) { return RowAllowed(s, r); });
}

}  // namespace kav
