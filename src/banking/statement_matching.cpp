/*
 * Proposes unpresented items for each statement line by looking them up in maps keyed by cheque
 * number, amount, reference and day. Matcher builds the maps once; Match then sends a line down
 * one route, chosen by its cheque number first and the sign of its amount second. The route
 * collects scored candidates, and Best keeps those with the top score. Items of a sure proposal
 * are remembered between calls and skipped for later lines, so the order of the calls matters.
 */
#include "banking/statement_matching.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/values/text.h"

namespace kav {
namespace {

// The words of a text that say something: letters and digits, upper case,
// three characters or more.
std::set<std::string> Words(std::string_view text) {
  std::set<std::string> words;
  std::string word;
  auto flush = [&] {
    if (word.size() >= 3) words.insert(word);
    word.clear();
  };
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) {
      word.push_back(UpperAscii(c));
    } else {
      // Any other byte ends the word, so "SEPA-DD 12 Rent" gives RENT and SEPA, while DD and 12
      // are too short to keep.
      flush();
    }
  }
  flush();
  return words;
}

std::string Amount(Money m) {
  std::string text = ToString(m.Abs());
  return text;
}

std::string Cut(std::string reason) {
  if (reason.size() > 40) reason.resize(40);
  return reason;
}

// Candidates with a score; the best score's candidates are the proposals.
struct Candidate {
  // Compared only among the candidates of one line: cheques score 2 or 1, deposits 3, 2 or 1, a
  // deposit sum 1, and a direct debit the number of words shared.
  int score = 0;
  Proposal proposal;
};

std::vector<Proposal> Best(std::vector<Candidate> candidates) {
  std::vector<Proposal> out;
  if (candidates.empty()) return out;
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  const int best = candidates.front().score;
  for (Candidate& c : candidates) {
    if (c.score != best) break;
    out.push_back(std::move(c.proposal));
  }
  // Equally good candidates are the user's choice, never sure.
  if (out.size() > 1) {
    for (Proposal& p : out) p.confidence = Confidence::kLikely;
  }
  return out;
}

// Keeps references to the items and rules, so both must outlive it. Its maps and the claimed set
// hold positions in the items vector, which must not change meanwhile.
class Matcher {
 public:
  Matcher(const std::vector<UnpresentedItem>& items, const MatchRules& rules)
      : items_(items), rules_(rules) {
    for (size_t i = 0; i < items.size(); ++i) {
      const UnpresentedItem& it = items[i];
      switch (it.table) {
        case ItemTable::kCheques:
          cheques_[ChequeKey(it.ref)].push_back(i);
          break;
        case ItemTable::kDeposits:
          deposits_by_amount_[it.amount.cents()].push_back(i);
          deposits_by_ref_[UpperAscii(Trim(it.ref))].push_back(i);
          deposits_by_day_[it.date.Serial()].push_back(i);
          break;
        case ItemTable::kDirectDebits:
          debits_by_amount_[it.amount.cents()].push_back(i);
          break;
      }
    }
  }

  LineMatch Match(const StatementLine& line) {
    LineMatch m;
    std::vector<Candidate> c;
    // A cheque number settles the route: if no item has that number, the line stays unmatched
    // instead of being tried as a debit or deposit. A zero amount without a cheque number gets no
    // proposals either.
    if (const std::string key = ChequeKey(line.cheque); !key.empty()) {
      Cheques(line, key, c);
    } else if (line.amount.IsNegative()) {
      Debits(line, c);
    } else if (!line.amount.IsZero()) {
      Deposits(line, c);
      // Sums are tried only when no single deposit was found; even a reference with a different
      // amount keeps them out.
      if (c.empty()) DepositSums(line, c);
    }
    m.proposals = Best(std::move(c));
    // Likely proposals claim nothing, so the same item may be offered to several lines.
    if (m.HasSure()) {
      for (size_t i : m.proposals.front().items) claimed_.insert(i);
    }
    return m;
  }

 private:
  bool Free(size_t i) const { return !claimed_.contains(i); }

  void Cheques(const StatementLine& line, const std::string& key, std::vector<Candidate>& c) {
    const auto found = cheques_.find(key);
    if (found == cheques_.end()) return;
    for (size_t i : found->second) {
      if (!Free(i)) continue;
      const UnpresentedItem& it = items_[i];
      if (it.amount == line.amount) {
        // The one place that makes a proposal sure. Best takes that back when two items share both
        // number and amount; with one exact item and one that differs, only the exact one is kept
        // and it stays sure.
        c.push_back({2, {{i}, Confidence::kSure, Cut("cheque " + key + ", amount exact")}});
      } else {
        c.push_back({1,
                     {{i},
                      Confidence::kLikely,
                      Cut("cheque " + key + " but amount " + Amount(it.amount))}});
      }
    }
  }

  void Debits(const StatementLine& line, std::vector<Candidate>& c) {
    const auto found = debits_by_amount_.find(line.amount.cents());
    if (found == debits_by_amount_.end()) return;
    const std::set<std::string> words = Words(line.text + " " + line.reference);
    const std::string prefix = "direct debit: amount,";
    for (size_t i : found->second) {
      if (!Free(i)) continue;
      std::string shared;
      int count = 0;
      for (const std::string& w : Words(items_[i].narr)) {
        if (words.contains(w)) {
          ++count;
          // The prefix takes 21 characters, leaving 19 for words and their leading spaces. A word
          // that does not fit is left out of the reason but still counts towards the score.
          if (prefix.size() + shared.size() + 1 + w.size() <= 40) shared += " " + w;
        }
      }
      // The amount alone is too weak for a direct debit: many are alike.
      if (count == 0) continue;
      c.push_back({count, {{i}, Confidence::kLikely, Cut(prefix + shared)}});
    }
  }

  bool InWindow(const StatementLine& line, const UnpresentedItem& it) const {
    // The window runs both ways and includes its ends: with 7 days, a difference of 7 or -7 passes
    // and 8 does not.
    const int days = line.date - it.date;
    return std::abs(days) <= rules_.deposit_window_days;
  }

  void Deposits(const StatementLine& line, std::vector<Candidate>& c) {
    std::set<size_t> seen;
    // By reference: the line's reference, or a word of its text.
    std::set<std::string> refs = Words(line.text);
    if (!line.reference.empty()) refs.insert(UpperAscii(Trim(line.reference)));
    for (const std::string& ref : refs) {
      const auto found = deposits_by_ref_.find(ref);
      // A reference of blanks trims to nothing and would otherwise pick up the deposits that have
      // no reference.
      if (found == deposits_by_ref_.end() || ref.empty()) continue;
      for (size_t i : found->second) {
        if (!Free(i) || !seen.insert(i).second) continue;
        const UnpresentedItem& it = items_[i];
        if (it.amount == line.amount) {
          // Reference and amount together (3) outrank an amount in the window (2), which outranks
          // a reference with another amount (1). The window is not applied to matches by
          // reference.
          c.push_back({3, {{i}, Confidence::kLikely, Cut("deposit " + ref + ", amount exact")}});
        } else {
          c.push_back({1,
                       {{i},
                        Confidence::kLikely,
                        Cut("deposit " + ref + " but amount " + Amount(it.amount))}});
        }
      }
    }
    // By amount within the window.
    const auto found = deposits_by_amount_.find(line.amount.cents());
    if (found == deposits_by_amount_.end()) return;
    for (size_t i : found->second) {
      if (!Free(i) || seen.contains(i) || !InWindow(line, items_[i])) continue;
      const int days = std::abs(line.date - items_[i].date);
      c.push_back({2,
                   {{i},
                    Confidence::kLikely,
                    Cut("amount, deposited " + std::to_string(days) + " day" +
                        (days == 1 ? "" : "s") + " before")}});
      // A deposit may be dated after the line; "before" would then be false, so the reason gives
      // its date instead.
      if (line.date < items_[i].date) {
        c.back().proposal.reason = Cut("amount, deposit dated " + IsoDate(items_[i].date));
      }
    }
  }

  // The deposits of one day in the window, all of them, adding up to the line.
  void DepositSums(const StatementLine& line, std::vector<Candidate>& c) {
    // The day map is ordered, so the walk covers just the days in the window. Each day stands
    // alone: deposits of 100.00 and 50.00 on one day match a line of 150.00, but not when they
    // fall on two days.
    const int32_t from = (line.date - rules_.deposit_window_days).Serial();
    const int32_t to = (line.date + rules_.deposit_window_days).Serial();
    for (auto day = deposits_by_day_.lower_bound(from);
         day != deposits_by_day_.end() && day->first <= to; ++day) {
      std::vector<size_t> free;
      Money sum;
      for (size_t i : day->second) {
        if (!Free(i)) continue;
        free.push_back(i);
        sum += items_[i].amount;
      }
      if (free.size() < 2 || sum != line.amount) continue;
      c.push_back({1,
                   {free, Confidence::kLikely,
                    Cut("sum of " + std::to_string(free.size()) + " deposits of " +
                        IsoDate(items_[free.front()].date))}});
    }
  }

  const std::vector<UnpresentedItem>& items_;
  const MatchRules& rules_;
  std::unordered_map<std::string, std::vector<size_t>> cheques_;
  std::unordered_map<int64_t, std::vector<size_t>> deposits_by_amount_;
  std::unordered_map<std::string, std::vector<size_t>> deposits_by_ref_;
  std::map<int32_t, std::vector<size_t>> deposits_by_day_;
  std::unordered_map<int64_t, std::vector<size_t>> debits_by_amount_;
  std::set<size_t> claimed_;
};

}  // namespace

const char* ItemTableWord(ItemTable table) {
  switch (table) {
    case ItemTable::kCheques:
      return "cheque";
    case ItemTable::kDeposits:
      return "deposit";
    case ItemTable::kDirectDebits:
      break;
  }
  return "direct debit";
}

std::string ChequeKey(std::string_view text) {
  std::string digits;
  for (char c : text) {
    // Skips all but digits and drops zeros only until the first other digit, so "CHQ 0010-40"
    // gives "1040".
    if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits.push_back(c);
  }
  return digits;
}

std::vector<LineMatch> MatchStatement(const std::vector<StatementLine>& lines,
                                      const std::vector<UnpresentedItem>& items,
                                      const MatchRules& rules) {
  Matcher matcher(items, rules);
  std::vector<LineMatch> out;
  out.reserve(lines.size());
  // Sure matches first, so that a likely proposal of an earlier line never
  // offers an item a later line is sure of.
  std::vector<size_t> order(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) order[i] = i;
  std::stable_partition(order.begin(), order.end(),
                        [&lines](size_t i) { return !ChequeKey(lines[i].cheque).empty(); });
  out.resize(lines.size());
  for (size_t i : order) out[i] = matcher.Match(lines[i]);
  return out;
}

}  // namespace kav
