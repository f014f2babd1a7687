// docs/menus.md lists every menu letter with its label, procedure and header;
// this holds the page to the menu tables so that it cannot drift from them.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/extended_options.h"
#include "app/main_menu.h"
#include "banking/banking_menu.h"
#include "reports/report_menu.h"

namespace kav {
namespace {

struct DocRow {
  std::string label, procedure, header;
};
using DocMenu = std::map<char, DocRow>;

// A file that cannot be opened gives an empty string, not an error; the failure shows later, as a
// missing section or an undeclared procedure.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Strips blanks and code quotes at both ends, so " `ACCMOD` " gives "ACCMOD"; a cell of nothing
// else gives "".
std::string Trimmed(std::string text) {
  const size_t first = text.find_first_not_of(" `");
  const size_t last = text.find_last_not_of(" `");
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The rows of each "## Title" section's table whose first cell is a letter.
std::map<std::string, DocMenu> ReadMenus() {
  std::map<std::string, DocMenu> menus;
  std::istringstream page(ReadText(std::filesystem::path(KAV_SOURCE_DIR) / "docs/menus.md"));
  std::string line, section;
  while (std::getline(page, line)) {
    if (line.rfind("## ", 0) == 0) section = line.substr(3);
    // Dropping the leading bar below makes the letter cell 0; otherwise an empty cell would come
    // first.
    if (line.empty() || line[0] != '|') continue;
    std::vector<std::string> cells;
    std::istringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(Trimmed(cell));
    // Passes over column titles and the dashed rule: "---" has three characters, not one capital.
    if (cells.size() < 4 || cells[0].size() != 1 || !isupper(cells[0][0])) continue;
    menus[section][cells[0][0]] = DocRow{cells[1], cells[2], cells[3]};
  }
  return menus;
}

// Entry is deduced from the span, so one check serves each menu's own entry type, given letter,
// label and run.
template <class Entry>
void ExpectPageMatches(const DocMenu& page, std::span<const Entry> entries) {
  // The loop looks up only the menu's letters; the count catches a row the page has in excess.
  EXPECT_EQ(page.size(), entries.size());
  for (const Entry& e : entries) {
    SCOPED_TRACE(std::string(1, e.letter));
    const auto row = page.find(e.letter);
    // Leaves this function before row is dereferenced; the caller still checks the next menu.
    ASSERT_NE(row, page.end()) << "letter missing from docs/menus.md";
    EXPECT_EQ(row->second.label, e.label);
    EXPECT_NE(e.run, nullptr) << "the page names a procedure the menu does not run";
    const std::string header = ReadText(std::filesystem::path(KAV_SOURCE_DIR) / row->second.header);
    // The leading space stops a match on the tail of a longer name, and the open end admits
    // further parameters.
    EXPECT_NE(header.find(" " + row->second.procedure + "(Session& s"), std::string::npos)
        << row->second.header << " does not declare " << row->second.procedure;
  }
}

TEST(MenuMapTest, TheMenuPageListsEveryLetterWithItsProcedure) {
  const std::map<std::string, DocMenu> menus = ReadMenus();
  // Titles must equal the page's headings exactly, as at() throws on an absent section and fails
  // the test.
  ExpectPageMatches(menus.at("Main menu"), MainMenuEntries());
  ExpectPageMatches(menus.at("Reports menu"), ReportMenuEntries());
  ExpectPageMatches(menus.at("Banking menu"), BankingMenuEntries());
  ExpectPageMatches(menus.at("Extended options"), ExtendedOptions());
}

}  // namespace
}  // namespace kav
