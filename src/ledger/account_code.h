// Account codes: the 8-character compact form every table stores (heading,
// sub-heading, account), the 10-character expanded form of screens and
// reports ("1000-10-01"), the masks codes are typed through, and WILD, which
// turns a pattern with "?" wildcards into a record filter on the chart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/dbf_table.h"

namespace kav {

// Parts of a compact code. Every function here reads fixed positions and
// never trims: a shorter argument reads as padded with blanks, characters
// past the 8th (10th for an expanded code) are ignored.
std::string ACCHED(std::string_view acc);  // characters 1-4, the heading
std::string ACCSUB(std::string_view acc);  // characters 5-6, the sub-heading
std::string ACCACC(std::string_view acc);  // characters 7-8, the account part

// Compact to expanded: "10001001" gives "1000-10-01".
std::string EXPACC(std::string_view acc);
// Compact to heading and sub-heading: "10001001" gives "1000-10".
std::string ACCSHD(std::string_view acc);
// Expanded to compact, dropping positions 5 and 8: "1000-10-01" gives
// "10001001". COMACC(EXPACC(x)) == x for every 8-character x.
std::string COMACC(std::string_view acc);

// The heading code a code belongs to: heading + "00" + two blanks.
std::string HEDCOD(std::string_view acc);
// The sub-heading code a code belongs to: heading + sub-heading + two blanks.
// For an account directly under its heading (sub-heading "00") this is the
// heading code.
std::string SHDCOD(std::string_view acc);
// True when acc is a heading code.
bool IFHED(std::string_view acc);
// True when acc is a heading code or a sub-heading code.
bool IFSHED(std::string_view acc);

// The chart records whose balance a line on `acc` moves, each named once: the
// account, its sub-heading, its heading, in that order. For an account under
// sub-heading "00" (and for a heading or sub-heading code itself) codes that
// name the same record appear once, so that record moves by the amount once.
// Posting and the rebuild of balances both follow this rule.
std::vector<std::string> BalanceCodes(std::string_view acc);

// The public values of the code structure; the session holds one, made by
// ACCFMT(). Later members are built from earlier ones, in this order.
struct AccountFormat {
  static constexpr int ACCHEDSIZ = 4;
  static constexpr int ACCSUBSIZ = 2;
  static constexpr int ACCACCSIZ = 2;
  std::string ACCHEDMSK = "@! NNNN";  // a heading typed alone
  std::string ACCSUBMSK = "99";
  std::string ACCACCMSK = "99";
  std::string ACCHEDMIN = "0000";
  std::string ACCSUBMIN = "00";  // also the sub-heading of every heading code
  std::string ACCACCMIN = "00";  // refused as an account number
  std::string ACCHEDMAX = "ZZZZ";
  std::string ACCSUBMAX = "99";
  std::string ACCACCMAX = "99";
  std::string ACCHEDBNK = "    ";
  std::string ACCSUBBNK = "  ";
  std::string ACCACCBNK = "  ";  // the account part of heading and sub-heading codes
  std::string ACCMASK = ACCHEDMSK + "-" + ACCSUBMSK + "-" + ACCACCMSK;  // a whole code
  std::string SHDMASK = ACCHEDMSK + "-" + ACCSUBMSK;                    // heading and sub-heading
  std::string WLDMASK = "!!!!-!!-!!";                                   // an account pattern
  std::string EMPTYACC = ACCHEDBNK + ACCSUBBNK + ACCACCBNK;
  std::string BLANKACC = EXPACC(EMPTYACC);
  std::string WILDACC = EXPACC("????????");
  std::string MINACC = EXPACC(ACCHEDMIN + ACCSUBMIN + ACCACCMIN);  // range defaults
  std::string MAXACC = EXPACC(ACCHEDMAX + ACCSUBMAX + ACCACCMAX);
};

// The code structure's public values.
AccountFormat ACCFMT();

// One run of literal characters of a WILD pattern: the field's characters
// from `start` (1-based) for `length` must equal `text`.
struct WildRun {
  int start = 0;
  int length = 0;
  std::string text;
  bool operator==(const WildRun&) const = default;
};

// The record filter WILD builds from an account pattern. Empty means no
// filter (every record matches).
class WildCondition {
 public:
  enum class Kind {
    kNone,    // the pattern is all "?"
    kEquals,  // no "?": the whole field equals the pattern
    kRuns,    // every run matches
  };

  Kind kind() const { return kind_; }
  bool IsEmpty() const { return kind_ == Kind::kNone; }
  const std::string& field() const { return field_; }
  const std::string& pattern() const { return pattern_; }
  // The runs in pattern order (kRuns only).
  const std::vector<WildRun>& runs() const { return runs_; }

  // Whether a field value meets the condition, compared with the prefix
  // rule of character values.
  bool Matches(std::string_view value) const;
  // The condition on field() of the current record, for Table::SetFilter;
  // nullptr when the condition is empty, which removes any filter.
  RecordPredicate Predicate() const {
    if (IsEmpty()) return nullptr;
    return [cond = *this](const Table& t) { return cond.Matches(t.Str(cond.field())); };
  }

 private:
  friend WildCondition WILD(std::string_view pattern, std::string_view field);
  Kind kind_ = Kind::kNone;
  std::string field_;
  std::string pattern_;
  std::vector<WildRun> runs_;
};

// The condition for a compact pattern in which "?" stands for any character
// and every other character, blank included, must match exactly, tested on
// `field` ("ACCNUMBER" for the chart).
WildCondition WILD(std::string_view pattern, std::string_view field);

}  // namespace kav
