// The printed reconciliation statements (banking menu E and F), one page or
// more per bank of a range, each bank asked for in turn (Y prints, N skips,
// Q stops) with the balance its bank statement shows; the amount typed is
// offered again for the next bank.
//
// Both end with TOTAL DIFFERENCE = ACCBAL - statement - unpresented items,
// 0.00 for a reconciled bank, as the discrepancy of the reconciliation
// screen. The summary takes the unpresented totals from the bank record;
// the detail lists the unpresented items and totals them itself, so the two
// agree while the bank record agrees with its items.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/values/money.h"
#include "shell/report_frame.h"
#include "shell/session.h"

namespace kav {

// What is asked of each bank in turn: print it, skip it, or stop.
enum class StatementAnswer { kPrint, kSkip, kStop };
// The question for one bank; on kPrint, `THEAMOUNT` holds the balance its
// bank statement shows. It comes in as the amount given for the bank before
// (0.00 for the first), the default the screen offers.
using StatementQuestion =
    std::function<StatementAnswer(int bank, std::string_view description, Money& THEAMOUNT)>;

struct StatementParams {
  bool detail = false;  // the detail statement, else the summary
  int SBANK = 0, FBANK = 99;
};

// The frame values and the bank-range prompts (bound to `p`, which must
// outlive them).
ReportSpec StatementSpec(bool detail);
std::vector<ReportPrompt> StatementPrompts(StatementParams& p);

// The statements of the banks of the range but bank 0, in number order,
// each as `ask` answers; each printed bank is one print job that ends with
// a form feed. Output must be on the screen when it is called. The work
// index "temp.ntx" is erased afterwards.
void PrintStatements(Session& s, const StatementParams& p, const StatementQuestion& ask);

// The summary statement, from the bank's running totals.
void CHKRCSUM(Session& s);

// The detail statement: every unpresented deposit, cheque and direct debit.
// A reference of digits alone prints as its number with leading zeros, any
// other (a deposit's "DE0137") as stored.
void CHKRCDET(Session& s);

}  // namespace kav
