// The lines the cheque and deposit registers print: the bank lines of the
// history (and, for the ledger's own cheques and deposits, of the batches
// still open) inside the chosen ranges, copied into a work table where a
// cheque's reference is rewritten as its number, and ordered bank first.
#pragma once

#include <functional>
#include <string>

#include "platform/values/date.h"
#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav {

enum class RegisterKind {
  kLedgerCheques,   // type C lines of the ledger's own batches, closed or open
  kPayrollCheques,  // type R lines of the payroll whose narration 2 begins "CHEQUE"
  kDeposits,        // type D lines, closed or open
};

// The ranges of a register, bounds included. Cheques are chosen by the number
// their reference holds, deposits by the reference as text.
struct RegisterRanges {
  int BANK1 = 0, BANK2 = 99;
  int CHK1 = 0, CHK2 = 999999;
  std::string REF1 = "      ", REF2 = "ZZZZZZ";
  Date DATE1, DATE2;
  std::string EMP1 = "      ", EMP2 = "ZZZZZZ";  // payroll cheques, alpha order only
};

// The key of an order: 'A' by narration, 'C' (cheques) or 'P' (deposits) by
// reference, 'D' by date, each within the bank.
std::string RegisterOrderKey(RegisterKind kind, char order);

// Makes the work table `table` (in s.work_dir) of the lines of `kind` inside
// `r`, rewrites each cheque reference as its number right-aligned in 6, and
// returns it open on the work index "TEMP" of `order`. Payroll cheques in
// alpha order are also held to the employee range. `sorting` runs once the
// lines are found, before they are rewritten and ordered (the screen says
// so). The caller erases the work files.
Table SelectRegisterLines(Session& s, RegisterKind kind, const RegisterRanges& r, char order,
                          std::string_view table, const std::function<void()>& sorting);

}  // namespace kav
