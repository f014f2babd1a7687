// A ledger whose batch table is a symbolic link to a file elsewhere: posting
// writes nothing, neither in the data directory nor through the link, and
// ends naming the file, as every unexpected table error ends. A posting
// through the link would pass the journal by, so that a crash could leave
// the batch marked posted with its balances not moved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "entry/posting.h"
#include "support/posting_fixture.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> FilesOf(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), root).string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

TEST(LinkedTableTest, PostingWithTheBatchTableLinkedElsewhereWritesNothing) {
  PostingFixture fx;
  fx.Account("ABCD0101", "A");
  fx.Account("WXYZ0201", "R");
  fx.Batch(26, "J", true);
  fx.Line(Trn(26, "J", "JNL1", "ABCD0101", M("100.00")));
  fx.Line(Trn(26, "J", "JNL1", "WXYZ0201", M("-100.00")));
  FlushAllTables();

  const fs::path elsewhere = fx.dir().string() + "-elsewhere";
  fs::create_directories(elsewhere);
  const std::string table = fx.s().files.BATFILE + ".DBF";
  fs::rename(fx.dir() / table, elsewhere / table);
  fs::create_symlink(elsewhere / table, fx.dir() / table);
  const auto ledger = FilesOf(fx.dir());
  const auto outside = FilesOf(elsewhere);

  fx.Keys("26{Enter}{Esc}");
  try {
    POSTTRN(fx.s());
    ADD_FAILURE() << "posted through the link";
  } catch (const KavError& e) {
    EXPECT_EQ(e.file(), table) << e.what();
  }
  EXPECT_EQ(FilesOf(fx.dir()), ledger);
  EXPECT_EQ(FilesOf(elsewhere), outside);
  fs::remove_all(elsewhere);
}

}  // namespace
}  // namespace kav
