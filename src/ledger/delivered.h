// The files delivered with the system, laid down in a new data directory:
// the settings table, the printer list, an empty "SYSTEM", every template
// (some with their starting records), the budget-import staging tables, the
// introduction text KAV.INT and one help text HELP\<screen id>.HLP per screen.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace kav {

struct LayDownResult {
  bool ok = false;
  std::string message;  // why nothing was laid down, one line; empty when ok
};

// Makes `dir` (with missing parents) and writes every delivered file into it,
// copying the texts from `texts` (a folder holding KAV.INT and HELP/). Refuses
// a directory that already holds a ledger or any delivered file, and writes
// nothing then. On a failure part-way the files written so far are removed.
LayDownResult LayDownDataDirectory(const std::filesystem::path& dir,
                                   const std::filesystem::path& texts);
// The same with the texts of the source tree's data folder.
LayDownResult LayDownDataDirectory(const std::filesystem::path& dir);

// The screen ids that have a help text, one HELP\<id>.HLP each.
std::span<const std::string_view> HelpScreenIds();

}  // namespace kav
