// A failure on the message line: the cause is kept whole, the kind of
// error given up first when the line would run past column 79.
#include "shell/message_line.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/values/error.h"

namespace kav {
namespace {

TEST(FailureLineTest, TheCauseFitsInSeventyNineColumns) {
  struct Case {
    KavError error;
    const char* line;
  } cases[] = {
      {KavError(ErrorKind::kDatabase, "TRN001.DBF", "not a table"),
       "Fix stopped: Database error: TRN001.DBF: not a table"},
      // Whole it would be 82 columns: the kind of error goes, the cause stays.
      {KavError(ErrorKind::kDos, "BAT001.DBF", "cannot write: No space left on device"),
       "Balances not rebuilt: BAT001.DBF: cannot write: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string what = std::string(c.line).substr(0, std::string(c.line).find(": ") + 2);
    const std::string line = FailureLine(what, c.error);
    EXPECT_EQ(line, c.line);
    EXPECT_LE(line.size(), 79u);
  }
}

}  // namespace
}  // namespace kav
