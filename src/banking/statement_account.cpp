#include "banking/statement_account.h"

namespace kav {
namespace {

std::string Digits(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') out.push_back(c);
  }
  return out;
}

std::string WithoutLeadingZeros(std::string digits) {
  const size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? std::string() : digits.substr(first);
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool TrimmedEmpty(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string Shown(std::string_view account) {
  std::string out(account.empty() ? std::string_view("(none)") : account);
  if (out.size() > 34) out.resize(34);
  return out;
}

}  // namespace

AccountCheck CheckStatementAccount(const Statement& st, int bank, std::string_view BNKACCEXT,
                                   std::string_view BNKSORT) {
  const std::string own = WithoutLeadingZeros(Digits(BNKACCEXT));
  const std::string sort = WithoutLeadingZeros(Digits(BNKSORT));
  const std::string theirs = Digits(st.account);
  const std::string number = std::to_string(bank);
  // A CSV export seldom names its account: nothing then contradicts the bank.
  if (TrimmedEmpty(st.account)) return {true, {}};
  if (own.empty()) {
    return {false, "Bank " + number + " has no account number to compare"};
  }
  // An account number of a few digits would end many a longer one by chance.
  const bool account =
      WithoutLeadingZeros(theirs) == own || (own.size() >= 5 && EndsWith(theirs, own));
  const std::string their_sort = WithoutLeadingZeros(Digits(st.bank_code));
  const bool sorting = sort.empty() || their_sort.empty() || their_sort == sort ||
                       theirs.find(sort) != std::string::npos;
  if (account && sorting) return {true, {}};
  if (account) {
    return {false,
            "Sorting code " + Shown(st.bank_code).substr(0, 12) + " is not bank " + number + "'s"};
  }
  // At most 59 columns, so that a program's name can stand before it.
  return {false, "Account " + Shown(st.account) + " is not bank " + number + "'s"};
}

}  // namespace kav
