/*
 * Builds the one-line refusal for the first table in the list that reports problems, from the
 * first problem it lists. Problem texts matched whole by a known pattern are reworded shorter;
 * others pass unchanged. The result goes between the table's name and the advice, cut to the
 * columns those two leave free.
 */
#include "ledger/damage_notice.h"

#include <algorithm>
#include <regex>
#include <string>

namespace kav {
namespace {

constexpr size_t kMessageWidth = 79;

// The table layer's account of one kind of damage, put short enough to sit
// between the table's name and the advice on the message line.
std::string Short(const std::string& problem) {
  static const std::regex beyond(
      R"(the file holds (\d+) records beyond the \d+ the header counts)");
  static const std::regex missing(R"(the header counts (\d+) records but the file holds (\d+))");
  static const std::regex torn(R"((torn record at offset \d+) \(.*\))");
  static const std::regex flag(R"(record (\d+) has deletion flag .*)");
  std::smatch m;
  if (std::regex_match(problem, m, beyond)) return m[1].str() + " records beyond the count";
  if (std::regex_match(problem, m, missing)) {
    // A header count of 12 with 9 records held gives 3.
    const long lacking = std::stol(m[1].str()) - std::stol(m[2].str());
    return std::to_string(lacking) + " counted records missing";
  }
  if (std::regex_match(problem, m, torn)) return m[1].str();
  if (std::regex_match(problem, m, flag)) {
    return "record " + m[1].str() + " has a bad deletion flag";
  }
  return problem;
}

}  // namespace

Refusal DamageNotice(const std::vector<const Table*>& tables, std::string_view advice) {
  for (const Table* table : tables) {
    if (table == nullptr || table->Problems().empty()) continue;
    const std::string head = table->name() + ".DBF is damaged: ";
    std::string what = Short(table->Problems().front());
    // The min keeps the unsigned subtraction from wrapping below zero. For TRN001 with the default
    // advice, 79 - (23 + 13) leaves 43 columns.
    const size_t room = kMessageWidth - std::min(kMessageWidth, head.size() + advice.size());
    if (what.size() > room) what.resize(room);
    return Refusal(head + what + std::string(advice));
  }
  return {};
}

}  // namespace kav
