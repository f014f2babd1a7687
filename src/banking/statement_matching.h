// Matching a statement's lines with the bank's unpresented items, each
// proposal with the reason it was made, so that the bookkeeper sees why:
//   - a cheque: the statement's cheque number and the amount, exactly: sure;
//     the number with another amount: likely, the difference said;
//   - a deposit: its reference, or its amount within a window of days
//     around its date: likely; a line equal to the sum of the deposits of
//     one day: likely, offered as that sum;
//   - a direct debit: the amount and words of the narration: likely;
//   - candidates equally good: all shown and none sure, the user picks;
//   - nothing: unmatched.
// Pure functions over the items: nothing here reads or writes a table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "banking/statement.h"
#include "ledger/line_posting.h"
#include "platform/values/date.h"
#include "platform/values/money.h"

namespace kav {

// One unpresented reconciliation item of the bank.
struct UnpresentedItem {
  ItemTable table{};   // where it is kept
  uint32_t recno = 0;  // its record in that table
  std::string ref;     // BRFREF
  std::string narr;    // BRFNARR
  Date date;           // BRFDATE
  Money amount;        // BRFAMT, signed as posted
};

enum class Confidence { kSure, kLikely };

struct Proposal {
  std::vector<size_t> items;  // indexes into the items; several for a sum
  Confidence confidence = Confidence::kLikely;
  std::string reason;  // a few words, at most 40 characters
};

// The proposals for one statement line, best first; several of one rank
// when they are equally good. Empty: the line is unmatched.
struct LineMatch {
  std::vector<Proposal> proposals;
  // Only the first proposal may be taken without a choice: it is sure and
  // alone in its rank.
  bool HasSure() const {
    return proposals.size() == 1 && proposals.front().confidence == Confidence::kSure;
  }
};

struct MatchRules {
  int deposit_window_days = 7;  // a deposit's amount counts this many days around
};

// The proposals for every line of `lines`, in their order. An item is
// proposed as sure for one line at most (the first that claims it); the
// items of a sure proposal are offered to no other line.
std::vector<LineMatch> MatchStatement(const std::vector<StatementLine>& lines,
                                      const std::vector<UnpresentedItem>& items,
                                      const MatchRules& rules = {});

// "cheque", "deposit" or "direct debit", the word for an item of `table`.
const char* ItemTableWord(ItemTable table);

// A cheque number as digits without leading zeros ("001043" gives "1043");
// empty when `text` holds no digit other than zeros.
std::string ChequeKey(std::string_view text);

}  // namespace kav
