/*
 * Checks how a ledger number becomes the set of its table names: each code followed by the number
 * in three digits, with SYSTEM shared and unnumbered. The tests go through FALIASES for the names
 * and FileNameFields for the codes and their order.
 */
#include "ledger/file_set.h"

#include <set>

#include <gtest/gtest.h>

namespace kav {
namespace {

TEST(FileSetTest, SuffixHasThreeDigitsForEveryLedgerNumber) {
  struct Case {
    int pid;
    const char* acc;
    const char* atn;
  };
  // The numbers on both sides of the step from one digit to two show the padding: 9 gives "009"
  // and 10 gives "010".
  for (const Case& c : {Case{1, "ACC001", "ATN001"}, Case{9, "ACC009", "ATN009"},
                        Case{10, "ACC010", "ATN010"}, Case{99, "ACC099", "ATN099"}}) {
    FileNames names = FALIASES(c.pid);
    EXPECT_EQ(names.ACCFILE, c.acc) << c.pid;
    EXPECT_EQ(names.ATNFILE, c.atn) << c.pid;
  }
}

TEST(FileSetTest, LedgerOneNamesEveryTableByItsCode) {
  FileNames names = FALIASES(1);
  EXPECT_EQ(names.BATFILE, "BAT001");
  EXPECT_EQ(names.TRNFILE, "TRN001");
  EXPECT_EQ(names.PASFILE, "PAS001");
  EXPECT_EQ(names.BRBFILE, "BRB001");
  EXPECT_EQ(names.APIFILE, "API001");
  EXPECT_EQ(names.SYSFILE, "SYSTEM");
  // Each entry's member pointer, code and variable name must agree, or ByCode would return another
  // table's name.
  for (const FileNameField& f : FileNameFields()) {
    EXPECT_EQ(names.*f.member, std::string(f.code) + "001");
    EXPECT_EQ(names.ByCode(f.code), names.*f.member);
    EXPECT_EQ(f.variable, std::string(f.code) + "FILE");
  }
  EXPECT_EQ(names.ByCode("XYZ"), "");
}

TEST(FileSetTest, FortySevenDistinctTablesInTheirOrder) {
  const auto& fields = FileNameFields();
  std::set<std::string_view> codes;
  for (const FileNameField& f : fields) codes.insert(f.code);
  // The set drops repeats, so a code entered twice would lower this count.
  EXPECT_EQ(codes.size(), 47u);
  EXPECT_EQ(fields.front().code, "ACC");
  EXPECT_EQ(fields[1].code, "BUD");
  EXPECT_EQ(fields[45].code, "API");
  EXPECT_EQ(fields.back().code, "ATN");
}

}  // namespace
}  // namespace kav
