/*
 * Answers two yes-or-no questions about a ledger: whether the user may reach a report, and whether
 * a journal lies in its directory.
 */
#include "app/ledger_reader.h"

#include <system_error>

#include "app/command_login.h"
#include "platform/storage/transaction.h"
#include "platform/values/text.h"

namespace kav {

// Subtracting the letter's index gives the position for letter A: 20 for C becomes 18.
bool ReportAllowed(Session& s, const ReportCommand& c) {
  return MenuAccess(s, c.menu, c.letter, ReportAccessPosition(c) - (c.letter - 'A')) != ' ';
}

bool HasJournal(const std::filesystem::path& dir) {
  std::error_code ec;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir, ec)) {
    if (EqualsIgnoreCase(e.path().filename().string(), kJournalFileName)) return true;
  }
  return false;
}

}  // namespace kav
