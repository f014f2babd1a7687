// DELFILE: work files erased in the data directory whatever the case of their
// name, ".ntx" standing for this system's index files, and nothing else.
#include "shell/work_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell/session_fixture.h"

namespace kav {
namespace {

class WorkFilesTest : public SessionFixture, public ::testing::Test {
 protected:
  bool Has(const char* name) const { return std::filesystem::exists(dir() / name); }
};

TEST_F(WorkFilesTest, ErasesTheNamedWorkFileWhateverTheCase) {
  WriteFile("TEMPTRN.DBF", "x");
  WriteFile("TEMP.IDX", "x");
  WriteFile("temp1.idx", "x");
  WriteFile("TEMP2.DBF", "x");
  DELFILE(s(), "temptrn.dbf");
  DELFILE(s(), "temp.ntx");
  DELFILE(s(), "TEMP1.NTX");
  EXPECT_FALSE(Has("TEMPTRN.DBF"));
  EXPECT_FALSE(Has("TEMP.IDX"));
  EXPECT_FALSE(Has("temp1.idx"));
  EXPECT_TRUE(Has("TEMP2.DBF"));
}

TEST_F(WorkFilesTest, AMissingFileOrANameWithAFolderErasesNothing) {
  WriteFile("SUB/TEMP.DBF", "x");
  DELFILE(s(), "temp.dbf");  // not there: no error
  DELFILE(s(), "SUB\\TEMP.DBF");
  DELFILE(s(), "SUB/TEMP.DBF");
  DELFILE(s(), "../TEMP.DBF");
  DELFILE(s(), "");
  EXPECT_TRUE(Has("SUB/TEMP.DBF"));
}

}  // namespace
}  // namespace kav
