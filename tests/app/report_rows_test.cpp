// The rows of the reports menu and the banking menu against what is drawn
// from them: kav-report's list of commands (the manager's reports of no menu
// last), and the access positions and command names docs/menus.md gives for
// each letter.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_menu.h"
#include "app/report_commands.h"
#include "banking/banking_menu.h"
#include "reports/audit_trail_report.h"
#include "reports/report_menu.h"

namespace kav {
namespace {

struct Menu {
  std::string section;  // of docs/menus.md
  void (*run)(Session&);
  std::span<const ReportRow> rows;
};

std::vector<Menu> Menus() {
  return {{"Reports menu", GLREPORT, ReportMenuEntries()},
          {"Banking menu", BANKINFO, BankingMenuEntries()}};
}

const MainMenuEntry& Opening(void (*menu)(Session&)) {
  for (const MainMenuEntry& e : MainMenuEntries()) {
    if (e.run == menu) return e;
  }
  throw std::logic_error("no main-menu letter opens the menu");
}

TEST(ReportRowsTest, KavReportListsEveryCommandOfTheRowsOnceInTheirOrder) {
  size_t at = 0;
  const std::span<const ReportCommand> listed = ReportCommands();
  for (const Menu& m : Menus()) {
    const MainMenuEntry& opening = Opening(m.run);
    for (const ReportRow& row : m.rows) {
      for (const ReportCommandLine& c : row.commands) {
        SCOPED_TRACE(std::string(c.name));
        ASSERT_LT(at, listed.size());
        const ReportCommand& l = listed[at++];
        EXPECT_EQ(l.name, c.name);
        EXPECT_EQ(l.run, c.run);
        EXPECT_EQ(l.options, c.options);
        EXPECT_EQ(l.menu, opening.letter);
        EXPECT_EQ(l.menu_access, opening.access);
        EXPECT_EQ(l.letter, row.letter);
        EXPECT_EQ(l.access, row.access);
        EXPECT_FALSE(l.manager_only);
        EXPECT_EQ(FindReportCommand(c.name), &l) << "a name given twice";
      }
    }
  }
  // Then the reports of no menu, the manager's alone.
  for (const ReportCommandLine& c : AuditTrailCommands()) {
    SCOPED_TRACE(std::string(c.name));
    ASSERT_LT(at, listed.size());
    const ReportCommand& l = listed[at++];
    EXPECT_EQ(l.name, c.name);
    EXPECT_EQ(l.run, c.run);
    EXPECT_TRUE(l.manager_only);
    EXPECT_EQ(FindReportCommand(c.name), &l) << "a name given twice";
  }
  EXPECT_EQ(at, listed.size());
}

// A report is granted by its own position: one shared with another letter,
// of any menu, would grant both at once.
TEST(ReportRowsTest, EveryReportHasAnAccessPositionOfItsOwn) {
  std::multiset<int> positions;
  for (const MainMenuEntry& e : MainMenuEntries()) positions.insert(e.access);
  for (const Menu& m : Menus()) {
    for (const ReportRow& row : m.rows) positions.insert(row.access);
  }
  for (const Menu& m : Menus()) {
    for (const ReportRow& row : m.rows) {
      SCOPED_TRACE(m.section + " " + std::string(1, row.letter));
      EXPECT_GE(row.access, 1);
      EXPECT_LE(row.access, 31);  // the positions the access screen sets
      if (!row.commands.empty()) {
        EXPECT_EQ(positions.count(row.access), 1u);
      }
    }
  }
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Trimmed(std::string text) {
  const size_t first = text.find_first_not_of(" `");
  const size_t last = text.find_last_not_of(" `");
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// Per "## Title" section of docs/menus.md, the last two cells of each
// letter's row: the access position and the kav-report names.
std::map<std::string, std::map<char, std::pair<std::string, std::string>>> ReadColumns() {
  std::map<std::string, std::map<char, std::pair<std::string, std::string>>> menus;
  std::istringstream page(ReadText(std::filesystem::path(KAV_SOURCE_DIR) / "docs/menus.md"));
  std::string line, section;
  while (std::getline(page, line)) {
    if (line.rfind("## ", 0) == 0) section = line.substr(3);
    if (line.empty() || line[0] != '|') continue;
    std::vector<std::string> cells;
    std::istringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(Trimmed(cell));
    if (cells.size() < 6 || cells[0].size() != 1 || !isupper(cells[0][0])) continue;
    menus[section][cells[0][0]] = {cells[4], cells[5]};
  }
  return menus;
}

TEST(ReportRowsTest, TheMenuPageGivesEachRowsAccessPositionAndCommands) {
  const auto page = ReadColumns();
  for (const Menu& m : Menus()) {
    ASSERT_TRUE(page.contains(m.section)) << m.section;
    const auto& letters = page.at(m.section);
    EXPECT_EQ(letters.size(), m.rows.size()) << m.section;
    for (const ReportRow& row : m.rows) {
      SCOPED_TRACE(m.section + " " + std::string(1, row.letter));
      const auto at = letters.find(row.letter);
      ASSERT_NE(at, letters.end());
      EXPECT_EQ(at->second.first, std::to_string(row.access));
      std::string names;
      for (const ReportCommandLine& c : row.commands) {
        if (!names.empty()) names += "`, `";
        names += c.name;
      }
      EXPECT_EQ(at->second.second, names);
    }
  }
}

}  // namespace
}  // namespace kav
