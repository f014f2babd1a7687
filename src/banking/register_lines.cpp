/*
 * Gathers the bank lines a register prints into a work table and returns it open in print order.
 * One predicate from Selection, which tests bank, date, type and reference, picks the lines from
 * the history and, except for payroll cheques, from the open batches too. The steps then depend on
 * their order: cheque references are rewritten first, and the index is built on the result.
 */
#include "banking/register_lines.h"

#include "platform/values/compare.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"

namespace kav {
namespace {

// SUBSTR(text, 8, length) in capitals, padded to `length`: the employee key
// the payroll writes from the 8th character of a narration.
std::string EmployeePart(std::string_view text, size_t length) {
  std::string part = text.size() > 7 ? UpperCp437(text.substr(7, length)) : std::string();
  part.resize(length, ' ');
  return part;
}

RecordPredicate Selection(RegisterKind kind, const RegisterRanges& r) {
  // Kind and ranges are captured by value, so the predicate does not depend on the caller's
  // variables.
  return [kind, r](const Table& t) {
    const int64_t bank = t.Int("TRNBANK");
    if (bank <= 0 || bank < r.BANK1 || bank > r.BANK2) return false;
    const Date date = t.DateOf("TRNDATE");
    if (date < r.DATE1 || date > r.DATE2) return false;
    const std::string type = UpperCp437(t.Str("TRNTYPE"));
    const std::string ref = t.Str("TRNREF");
    switch (kind) {
      case RegisterKind::kLedgerCheques:
      case RegisterKind::kPayrollCheques: {
        // Compared as a number, so "   123" and "123   " both count as 123 whatever their
        // alignment.
        const double number = VAL(ref);
        if (number < r.CHK1 || number > r.CHK2) return false;
        if (kind == RegisterKind::kLedgerCheques) return type == "C";
        return type == "R" && PrefixEq(t.Str("TRNNARR2"), "CHEQUE");
      }
      case RegisterKind::kDeposits:
        return type == "D" && CompareBytes(ref, r.REF1) >= 0 && CompareBytes(ref, r.REF2) <= 0;
    }
    return false;
  };
}

}  // namespace

// The bank leads every key because the report totals whenever the bank changes; lines of one bank
// lying apart would get several totals.
std::string RegisterOrderKey(RegisterKind kind, char order) {
  switch (order) {
    case 'A':
      return kind == RegisterKind::kPayrollCheques ? "STR(trnbank,2,0)+SUBSTR(trnnarr1,8)+trnref"
                                                   : "STR(trnbank,2,0)+trnnarr1+trnref";
    case 'D':
      return "STR(trnbank,2,0)+dateidx(trndate)+trnref";
    default:
      return "STR(trnbank,2,0)+trnref+dateidx(trndate)";
  }
}

Table SelectRegisterLines(Session& s, RegisterKind kind, const RegisterRanges& r, char order,
                          std::string_view table, const std::function<void()>& sorting) {
  const RecordPredicate chosen = Selection(kind, r);
  {
    Table history = Table::Open(s.dir, s.files.TRNFILE);
    history.CopyTo(s.work_dir, table, chosen);
  }
  Table lines = Table::Open(s.work_dir, table);
  if (kind != RegisterKind::kPayrollCheques) {
    Table open_lines = Table::Open(s.dir, s.files.ATNFILE);
    lines.AppendFrom(open_lines, chosen);
  }
  sorting();
  if (kind != RegisterKind::kDeposits) {
    // Cheque numbers are stored right-aligned by cheque entry but may come
    // left-aligned from elsewhere; as numbers they print and sort together.
    lines.ReplaceFor(nullptr, [](Table& t) { t.SetStr("TRNREF", STR(VAL(t.Str("TRNREF")), 6)); });
  }
  if (kind == RegisterKind::kPayrollCheques && order == 'A') {
    // Trailing blanks are dropped so that only the characters typed are compared: an upper bound
    // of "SM" still admits "SMITH", and a blank bound admits everything.
    const std::string first(TrimRight(r.EMP1));
    const std::string last(TrimRight(r.EMP2));
    lines.SetFilter([first, last](const Table& t) {
      return CompareBytes(EmployeePart(t.Str("TRNNARR1"), first.size()), first) >= 0 &&
             CompareBytes(EmployeePart(t.Str("TRNNARR2"), last.size()), last) <= 0;
    });
  }
  // Indexed after the rewrite, so that "    99" sorts before "   100"; left-aligned, "100" would
  // come before "99".
  lines.IndexOn(RegisterOrderKey(kind, order), "TEMP");
  return lines;
}

}  // namespace kav
