/*
 * Cuts account codes into parts at fixed positions, joins the parts into the other forms, and
 * turns wildcard patterns into conditions. The part functions all read through Cut, so a short or
 * empty code acts as if padded with blanks instead of failing. WILD sorts a pattern into one of
 * three kinds, and Matches later follows that kind for each value it is given.
 */
#include "ledger/account_code.h"

#include <algorithm>

#include "platform/values/compare.h"

namespace kav {

namespace {

constexpr int kHed = AccountFormat::ACCHEDSIZ;
constexpr int kSub = AccountFormat::ACCSUBSIZ;
constexpr int kAcc = AccountFormat::ACCACCSIZ;

// `len` characters of `s` from 0-based `pos`, blank-padded where s ends.
std::string Cut(std::string_view s, size_t pos, size_t len) {
  std::string out(len, ' ');
  // substr throws when pos lies past the end of s, so the test must come first; a partial tail
  // overwrites only the front of the blanks.
  if (pos < s.size()) s.substr(pos, len).copy(out.data(), len);
  return out;
}

// The fixed values, built once: posting asks for HEDCOD of every line.
const AccountFormat& Format() {
  static const AccountFormat f;
  return f;
}

}  // namespace

std::string ACCHED(std::string_view acc) { return Cut(acc, 0, kHed); }
std::string ACCSUB(std::string_view acc) { return Cut(acc, kHed, kSub); }
std::string ACCACC(std::string_view acc) { return Cut(acc, kHed + kSub, kAcc); }

std::string EXPACC(std::string_view acc) {
  return ACCHED(acc) + "-" + ACCSUB(acc) + "-" + ACCACC(acc);
}

std::string ACCSHD(std::string_view acc) { return ACCHED(acc) + "-" + ACCSUB(acc); }

std::string COMACC(std::string_view acc) {
  return Cut(acc, 0, kHed) + Cut(acc, kHed + 1, kSub) + Cut(acc, kHed + kSub + 2, kAcc);
}

std::string HEDCOD(std::string_view acc) {
  return ACCHED(acc) + Format().ACCSUBMIN + Format().ACCACCBNK;
}

std::string SHDCOD(std::string_view acc) { return ACCHED(acc) + ACCSUB(acc) + Format().ACCACCBNK; }

bool IFHED(std::string_view acc) { return Cut(acc, 0, kHed + kSub + kAcc) == HEDCOD(acc); }

bool IFSHED(std::string_view acc) {
  const std::string code = Cut(acc, 0, kHed + kSub + kAcc);
  return code == HEDCOD(acc) || code == SHDCOD(acc);
}

std::vector<std::string> BalanceCodes(std::string_view acc) {
  std::vector<std::string> codes;
  codes.reserve(3);
  for (std::string code : {Cut(acc, 0, kHed + kSub + kAcc), SHDCOD(acc), HEDCOD(acc)}) {
    // "10001001" keeps three codes, "10001001", "100010  " and "100000  "; for "10000001" the last
    // two are both "100000  ", and the second is dropped here.
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) {
      codes.push_back(std::move(code));
    }
  }
  return codes;
}

AccountFormat ACCFMT() { return AccountFormat(); }

bool WildCondition::Matches(std::string_view value) const {
  switch (kind_) {
    case Kind::kNone:
      return true;
    case Kind::kEquals:
      return PrefixEq(value, pattern_);
    case Kind::kRuns:
      for (const WildRun& run : runs_) {
        const size_t from = static_cast<size_t>(run.start - 1);
        // The runs count from 1 and the view from 0. A value that ends before the run gives an
        // empty part, since substr would throw there.
        const std::string_view part =
            from < value.size() ? value.substr(from, static_cast<size_t>(run.length)) : "";
        if (!PrefixEq(part, run.text)) return false;
      }
      return true;
  }
  return false;
}

WildCondition WILD(std::string_view pattern, std::string_view field) {
  WildCondition c;
  c.field_ = std::string(field);
  c.pattern_ = std::string(pattern);
  if (pattern.find('?') == pattern.npos) {
    c.kind_ = WildCondition::Kind::kEquals;
    return c;
  }
  for (size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '?') {
      ++i;
      continue;
    }
    const size_t end = std::min(pattern.find('?', i), pattern.size());
    c.runs_.push_back({static_cast<int>(i) + 1, static_cast<int>(end - i),
                       std::string(pattern.substr(i, end - i))});
    i = end;
  }
  c.kind_ = c.runs_.empty() ? WildCondition::Kind::kNone : WildCondition::Kind::kRuns;
  return c;
}

}  // namespace kav
