// The reference screens' frame: set up while the scope lives, taken down
// however it is left.
#include "entry/reference_scope.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "entry/batch_register.h"
#include "support/entry_fixture.h"

namespace kav {
namespace {

// Checks that ReferenceScope puts everything back when an exception leaves it. The fixture lays
// the lines of batches 1 and 2 alternately, so a filter on batch 1 shows in what a walk of the
// line table returns. The test looks at the session, the screen and both tables inside the scope,
// throws, and looks at them again after the catch.
class ReferenceScopeTest : public EntryFixture, public ::testing::Test {
 protected:
  ReferenceScopeTest() {
    AddBatch(1, "J");
    AddBatch(2, "J");
    AddLine(s().files.ATNFILE, 1, "J", "A1    ", "50001001", Cents(100));
    AddLine(s().files.ATNFILE, 2, "J", "B1    ", "50001001", Cents(200));
    AddLine(s().files.ATNFILE, 1, "J", "A1    ", "10001001", Cents(-100));
  }
  static std::vector<int> BatchesSeen(Table& lines) {
    std::vector<int> seen;
    for (lines.GoTop(); !lines.Eof(); lines.Skip(1)) {
      seen.push_back(static_cast<int>(lines.Int("TRNBATCHID")));
    }
    return seen;
  }
};

TEST_F(ReferenceScopeTest, ShowsTheBatchAndUndoesItAllWhenLeftOnAnError) {
  BatchTables t = BatchTables::Open(s());
  s().SCNID = "E";
  // Declared outside the try so that it outlives the scope and can be seen empty afterwards.
  std::optional<Table> work;
  try {
    const ReferenceScope scope(s(), t.lines, work, 1, "15/01/26", "JOURNAL ENTRY", "Reference:", 2);
    EXPECT_EQ(s().SCNID, "EA");
    EXPECT_EQ(s().screen.Text(5, 2, 6), "Batch:");
    EXPECT_EQ(s().screen.Text(5, 9, 4), "   1");
    EXPECT_EQ(s().screen.Text(5, 70, 8), "15/01/26");
    EXPECT_EQ(s().screen.Text(7, 2, 10), "Reference:");
    EXPECT_EQ(BatchesSeen(t.lines), (std::vector<int>{1, 1}));
    LoadReference(s(), t.lines, 1, "A1    ", work);
    ASSERT_TRUE(work.has_value());
    EXPECT_EQ(work->RecCount(), 2u);
    EXPECT_TRUE(s().work_dir.Exists(kWorkLinesFile, ""));
    // Unwinding destroys scope before the handler is entered, so the checks after the catch see
    // the state its end left behind.
    throw std::runtime_error("left on an error");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(s().SCNID, "E");
  EXPECT_FALSE(work.has_value());
  EXPECT_FALSE(s().work_dir.Exists(kWorkLinesFile, ""));
  EXPECT_EQ(BatchesSeen(t.lines), (std::vector<int>{1, 2, 1}));
}

}  // namespace
}  // namespace kav
