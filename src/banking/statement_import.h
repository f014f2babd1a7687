// Importing a bank's statement file for reconciliation: the file read, its
// statements held against the bank's account, its lines against the lines
// applied before and matched with the bank's unpresented items; then the
// matches the user confirmed applied, every item marked presented through
// MarkPresented and every line remembered, in one change.
//
//   ReviewRead read = ReviewStatementFile(s, 1, "IMPORT/march.sta");
//   if (!read.ok()) { say read.error; }
//   ... the user confirms proposals, or SureConfirmations(*read.review) ...
//   ApplyOutcome done = ApplyConfirmations(s, *read.review, confirmed);
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "banking/statement.h"
#include "banking/statement_matching.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "shell/session.h"

namespace kav {

struct ReviewLine {
  size_t statement = 0;  // which statement of the file
  StatementLine line;
  std::string key;       // what it is remembered by once applied
  bool applied = false;  // applied by an earlier import: never offered again
  LineMatch match;       // empty for an applied line
};

struct StatementReview {
  std::string file_name;
  StatementFormat format{};
  int bank = 0;
  std::string bank_name;  // BNKDESCRIP, trimmed
  // The statement names another account than the bank's: said here, and
  // nothing may be applied until the user has confirmed it is the bank's.
  std::string account_warning;
  std::string account;  // the account the statement names
  std::vector<UnpresentedItem> items;
  std::vector<ReviewLine> lines;
  std::optional<Money> closing;  // of the last statement read
  Date closing_date;
  int other_statements = 0;  // statements of other accounts left out
};

struct [[nodiscard]] ReviewRead {
  std::optional<StatementReview> review;
  std::string error;  // one line: the file refused, or the bank missing
  // Refused as none of the formats told by content while the bank has no
  // CSV layout: the layout can be asked for and the file read again.
  bool no_csv_layout = false;
  bool ok() const { return review.has_value(); }
};

// Reads `file` for bank `bank` of the session's ledger and matches it. The
// statements of the file that name the bank's account are taken; when none
// does, all are, with account_warning set. Nothing is written.
ReviewRead ReviewStatementFile(Session& s, int bank, const std::filesystem::path& file);

// Reviews an already read file, as ReviewStatementFile does.
ReviewRead ReviewStatement(Session& s, int bank, std::string file_name, const StatementFile& file);

// A proposal the user confirmed: line `line` of the review, its proposal
// `proposal`.
struct Confirmation {
  size_t line = 0;
  size_t proposal = 0;
};

// The sure proposals of the review, one per line that has one.
std::vector<Confirmation> SureConfirmations(const StatementReview& review);

struct [[nodiscard]] ApplyOutcome {
  int lines = 0;  // statement lines applied
  int items = 0;  // items marked presented
  std::string error;
  bool ok() const { return error.empty(); }
};

// Marks the items of every confirmed proposal presented and remembers their
// lines, in one transaction: all of it or, with the error said, none. An
// item proposed twice, a line applied before, or an item that is no longer
// as read (presented meanwhile, changed, deleted) refuses the whole.
ApplyOutcome ApplyConfirmations(Session& s, const StatementReview& review,
                                const std::vector<Confirmation>& confirmed);

}  // namespace kav
