// Copies for backups: byte for byte with the original's permissions, by
// reflink where the file system has them and by copying where it does not,
// and never over a file that is there already.
#include "platform/storage/file_clone.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/values/error.h"
#include "table_fixture.h"

namespace kav {
namespace {

using testing::TempDirTest;
namespace fs = std::filesystem;

class FileCloneTest : public TempDirTest {};

TEST_F(FileCloneTest, TheCopyHoldsEveryByteAndThePermissions) {
  std::string big(5 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  for (const std::string& bytes : {std::string(), std::string("x"), big}) {
    SCOPED_TRACE(bytes.size());
    WriteFile("FROM.DBF", bytes);
    ::chmod((root() / "FROM.DBF").c_str(), 0640);
    fs::remove(root() / "TO.DBF");
    CloneFile(root() / "FROM.DBF", root() / "TO.DBF");
    EXPECT_EQ(ReadFile("TO.DBF"), bytes);
    struct stat st {};
    ASSERT_EQ(::stat((root() / "TO.DBF").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
}

TEST_F(FileCloneTest, AFileAlreadyThereIsNeitherOverwrittenNorRemoved) {
  WriteFile("FROM.DBF", "new");
  WriteFile("TO.DBF", "kept");
  EXPECT_THROW(CloneFile(root() / "FROM.DBF", root() / "TO.DBF"), KavError);
  EXPECT_EQ(ReadFile("TO.DBF"), "kept");
  EXPECT_THROW(CloneFile(root() / "MISSING.DBF", root() / "OTHER.DBF"), KavError);
  EXPECT_FALSE(fs::exists(root() / "OTHER.DBF"));
}

}  // namespace
}  // namespace kav
