// File names of the data directory: case-insensitive, "\" as a separator,
// created in upper case.
#include "platform/storage/data_dir.h"

#include <gtest/gtest.h>

#include "table_fixture.h"

namespace kav {
namespace {

namespace fs = std::filesystem;
using testing::TempDirTest;

class DataDirTest : public TempDirTest {};

TEST_F(DataDirTest, NamesAreFoundWhateverTheirCaseAndCreatedInUpperCase) {
  fs::create_directories(root() / "Help");
  WriteFile("acc001.dbf", "x");
  WriteFile("Help/Pn.hlp", "x");
  DataDir d = dir();
  struct Case {
    const char* name;
    const char* ext;
    fs::path expected;
  } cases[] = {
      {"ACC001", ".DBF", root() / "acc001.dbf"},
      {"Acc001.DBF", "", root() / "acc001.dbf"},
      {"acc001.dbf", ".DBF", root() / "acc001.dbf"},  // the extension is not doubled
      {"HELP\\PN.HLP", "", root() / "Help" / "Pn.hlp"},
      {"help/pn", ".HLP", root() / "Help" / "Pn.hlp"},
      {"temp", ".IDX", root() / "TEMP.IDX"},
      {"ACC001  ", ".DBF", root() / "acc001.dbf"},  // blanks of a fixed-width name
      {"new\\sub\\file", ".txt", root() / "NEW" / "SUB" / "FILE.TXT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d.Resolve(c.name, c.ext), c.expected) << c.name;
  }
  EXPECT_TRUE(d.Exists("ACC001", ".DBF"));
  EXPECT_TRUE(d.Exists("help\\PN.HLP"));
  EXPECT_FALSE(d.Exists("ACC002", ".DBF"));
}

TEST_F(DataDirTest, AbsoluteNamesStartAtTheRootOfTheFileSystem) {
  fs::create_directories(root() / "Zeph");
  WriteFile("Zeph/nam001.pxb", "x");
  std::string absolute = root().string();
  for (char& c : absolute) {
    if (c == '/') c = '\\';
  }
  DataDir elsewhere(fs::temp_directory_path());
  EXPECT_EQ(elsewhere.Resolve(absolute + "\\ZEPH\\NAM001.PXB"), root() / "Zeph" / "nam001.pxb");
}

TEST_F(DataDirTest, EraseIgnoresAMissingFile) {
  WriteFile("TEMP.IDX", "x");
  DataDir d = dir();
  EXPECT_TRUE(d.Erase("temp", ".IDX"));
  EXPECT_FALSE(fs::exists(root() / "TEMP.IDX"));
  EXPECT_FALSE(d.Erase("temp", ".IDX"));
}

// What a program that died, or lost power, while replacing a file left beside
// it goes when the directory is next opened; the files themselves stay.
TEST_F(DataDirTest, OpeningRemovesReplacementsLeftHalfWritten) {
  WriteFile("ACC001.IDX", "index");
  WriteFile("ACC001.IDX.KAVNEW", "half an index");
  WriteFile("trn001.dbf.kavnew", "half a table");
  WriteFile("NOTES.KAVNEWS", "not one of them");
  DataDir opened(root());
  EXPECT_TRUE(fs::exists(root() / "ACC001.IDX"));
  EXPECT_FALSE(fs::exists(root() / "ACC001.IDX.KAVNEW"));
  EXPECT_FALSE(fs::exists(root() / "trn001.dbf.kavnew"));
  EXPECT_TRUE(fs::exists(root() / "NOTES.KAVNEWS"));
}

}  // namespace
}  // namespace kav
