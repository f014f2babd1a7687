// Account codes: the two forms, the parent codes, the classifications, the
// public values of ACCFMT and the WILD pattern filter.
#include "ledger/account_code.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/data_dir.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/picture.h"

namespace kav {
namespace {

// The compact code is eight characters, heading 1-4, sub-heading 5-6 and account 7-8. The expanded
// form is ten, with dashes at positions 5 and 8.
TEST(AccountCode, PartsAndForms) {
  EXPECT_EQ(ACCHED("10001001"), "1000");
  EXPECT_EQ(ACCSUB("10001001"), "10");
  EXPECT_EQ(ACCACC("10001001"), "01");
  EXPECT_EQ(EXPACC("10001001"), "1000-10-01");
  EXPECT_EQ(COMACC("1000-10-01"), "10001001");
  EXPECT_EQ(ACCSHD("10001001"), "1000-10");
  // The account part here is two blanks. They stay after the second dash, so the result is still
  // ten characters wide.
  EXPECT_EQ(EXPACC("AB1C00  "), "AB1C-00-  ");
  // Fixed positions, never trimmed: short arguments read as blank-padded.
  EXPECT_EQ(EXPACC("100010"), "1000-10-  ");
  EXPECT_EQ(EXPACC(""), "    -  -  ");
  // Seven characters given: 1-4 and 6-7 are taken, and the absent positions 9 and 10 come out as
  // blanks.
  EXPECT_EQ(COMACC("1000-10"), "100010  ");
  EXPECT_EQ(COMACC("1000x10y01"), "10001001");  // positions 5 and 8 are dropped
  EXPECT_EQ(ACCHED("10001001XYZ"), "1000");
}

// HEDCOD keeps the first four characters and adds "00" and two blanks; SHDCOD keeps the first six
// and adds two blanks. In these cases a code is a heading or sub-heading when, blank-padded, it
// equals its own HEDCOD or SHDCOD, which is why a heading is both.
TEST(AccountCode, ParentCodesAndClassification) {
  struct Case {
    const char* acc;
    const char* hedcod;
    const char* shdcod;
    bool ifhed, ifshed;
  } cases[] = {
      {"10001001", "100000  ", "100010  ", false, false},
      {"100000  ", "100000  ", "100000  ", true, true},    // heading code
      {"100010  ", "100000  ", "100010  ", false, true},   // sub-heading code
      {"10000001", "100000  ", "100000  ", false, false},  // account directly under heading
      {"ZZZZ9999", "ZZZZ00  ", "ZZZZ99  ", false, false},
      {"100000", "100000  ", "100000  ", true, true},  // the blanks may be missing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HEDCOD(c.acc), c.hedcod) << c.acc;
    EXPECT_EQ(SHDCOD(c.acc), c.shdcod) << c.acc;
    EXPECT_EQ(IFHED(c.acc), c.ifhed) << c.acc;
    EXPECT_EQ(IFSHED(c.acc), c.ifshed) << c.acc;
  }
}

// The list runs from the code itself up to its heading, and a parent equal to a code already named
// is left out.
TEST(AccountCode, BalanceCodesNameEachRecordOnce) {
  using V = std::vector<std::string>;
  EXPECT_EQ(BalanceCodes("ABCD0101"), (V{"ABCD0101", "ABCD01  ", "ABCD00  "}));
  // Under sub-heading "00" the sub-heading and the heading are one record.
  EXPECT_EQ(BalanceCodes("ABCD0001"), (V{"ABCD0001", "ABCD00  "}));
  EXPECT_EQ(BalanceCodes("ABCD01  "), (V{"ABCD01  ", "ABCD00  "}));
  EXPECT_EQ(BalanceCodes("ABCD00  "), (V{"ABCD00  "}));
}

// The character set holds the blank and the dash on purpose. COMACC drops by position and not by
// character, so a dash inside a code survives: "-0000000" expands to "-000-00-00" and comes back
// unchanged.
TEST(AccountCode, ComaccAndExpaccAreInverse) {
  const char kChars[] = " 0129AZ?-";
  std::string x = "00000000";
  // Every position takes every character of the set at least once.
  for (int pos = 0; pos < 8; ++pos) {
    for (char c : std::string_view(kChars)) {
      // The last character tried stays in place when the next position starts, so dashes build up
      // from the left as the loop goes on.
      x[pos] = c;
      ASSERT_EQ(COMACC(EXPACC(x)), x);
      const std::string y = EXPACC(x);
      // This direction holds only for text already in expanded form. "1000x10y01" would come back
      // as "1000-10-01".
      ASSERT_EQ(EXPACC(COMACC(y)), y);
    }
  }
}

TEST(AccountCode, AccfmtValues) {
  const AccountFormat f = ACCFMT();
  // The three part sizes must add up to the width of ACCNUMBER in the chart, eight characters.
  EXPECT_EQ(f.ACCHEDSIZ + f.ACCSUBSIZ + f.ACCACCSIZ, 8);
  EXPECT_EQ(f.ACCMASK, "@! NNNN-99-99");
  EXPECT_EQ(f.SHDMASK, "@! NNNN-99");
  EXPECT_EQ(f.WLDMASK, "!!!!-!!-!!");
  EXPECT_EQ(f.EMPTYACC, "        ");
  EXPECT_EQ(f.BLANKACC, "    -  -  ");
  EXPECT_EQ(f.WILDACC, "\?\?\?\?-\?\?-\?\?");
  EXPECT_EQ(f.MINACC, "0000-00-00");
  EXPECT_EQ(f.MAXACC, "ZZZZ-99-99");
  EXPECT_EQ(EXPACC(f.EMPTYACC), f.BLANKACC);
  EXPECT_EQ(COMACC(f.BLANKACC), f.EMPTYACC);
  // The range defaults bracket every code in byte order.
  EXPECT_LT(COMACC(f.MINACC), "00000001");
  // Compacted, MAXACC is "ZZZZ9999". std::string compares byte by byte, and digits sort before
  // capitals in ASCII.
  EXPECT_GT(COMACC(f.MAXACC), "ZZZZ9998");
}

TEST(AccountCode, MasksShowTypedCodesInCapitals) {
  const AccountFormat f = ACCFMT();
  EXPECT_EQ(TRANSFORM(std::string_view("ab1c"), f.ACCHEDMSK), "AB1C");
  EXPECT_EQ(TRANSFORM(std::string_view("ab1c-10-01"), f.ACCMASK), "AB1C-10-01");
  EXPECT_EQ(TRANSFORM(std::string_view("ab1c-10"), f.SHDMASK), "AB1C-10");
  // Question marks and digits pass through the mask unchanged; only the letter is altered.
  EXPECT_EQ(TRANSFORM(std::string_view("1?0a-?1-0?"), f.WLDMASK), "1?0A-?1-0?");
}

TEST(Wild, RunsOfAPattern) {
  using Kind = WildCondition::Kind;
  struct Case {
    const char* pattern;
    Kind kind;
    std::vector<WildRun> runs;
  } cases[] = {
      {"1000????", Kind::kRuns, {{1, 4, "1000"}}},
      {"????10?1", Kind::kRuns, {{5, 2, "10"}, {8, 1, "1"}}},
      {"????????", Kind::kNone, {}},
      {"10001001", Kind::kEquals, {}},
      {"1000??  ", Kind::kRuns, {{1, 4, "1000"}, {7, 2, "  "}}},
      {"?0?0?0?0", Kind::kRuns, {{2, 1, "0"}, {4, 1, "0"}, {6, 1, "0"}, {8, 1, "0"}}},
      {"*.[]??\\%", Kind::kRuns, {{1, 4, "*.[]"}, {7, 2, "\\%"}}},  // literal characters
  };
  for (const Case& c : cases) {
    const WildCondition w = WILD(c.pattern, "accnumber");
    EXPECT_EQ(w.kind(), c.kind) << c.pattern;
    EXPECT_EQ(w.runs(), c.runs) << c.pattern;
    EXPECT_EQ(w.field(), "accnumber");
    EXPECT_EQ(w.IsEmpty(), c.kind == Kind::kNone);
  }
}

TEST(Wild, MatchesChartCodes) {
  struct Case {
    const char* pattern;
    const char* value;
    bool match;
  } cases[] = {
      {"1000????", "10001001", true},
      {"1000????", "100000  ", true},
      {"1000????", "20001001", false},
      {"????10?1", "10001001", true},
      {"????10?1", "AB1C1091", true},
      {"????10?1", "10001002", false},
      {"????10?1", "10002001", false},
      {"????????", "anything", true},
      {"10001001", "10001001", true},
      {"10001001", "10001002", false},
      // Blanks are literal: the heading code and its sub-heading codes match,
      // its accounts do not.
      {"1000??  ", "100000  ", true},
      {"1000??  ", "100010  ", true},
      {"1000??  ", "10001001", false},
      {"1000??  ", "10000001", false},
      {"?*??????", "1*000000", true},
      {"?*??????", "10000000", false},
      {"??????01", "100010", false},  // a short value misses the run
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WILD(c.pattern, "ACCNUMBER").Matches(c.value), c.match)
        << c.pattern << " on " << c.value;
  }
}

// The condition as the account scan uses it: a filter on a chart table.
TEST(Wild, FiltersATable) {
  namespace fs = std::filesystem;
  // The process id keeps test programs running at the same time out of each other's directory.
  const fs::path root = fs::temp_directory_path() / ("kav_wild_" + std::to_string(getpid()));
  fs::create_directories(root);
  {
    // The enclosing block ends the life of the table and its directory object before remove_all
    // deletes the files.
    const DataDir dir(root);
    Table chart = Table::Create(dir, "ACC001", {{"ACCNUMBER", FieldType::kChar, 8, 0}});
    for (const char* code : {"100000  ", "100010  ", "10001001", "10000001", "20001001"}) {
      chart.AppendBlank();
      chart.SetStr("ACCNUMBER", code);
    }
    const auto visible = [&chart](const char* pattern) {
      // Each call replaces the filter of the call before: "20001001" shows under the second
      // pattern though the first hid it.
      chart.SetFilter(WILD(pattern, "accnumber").Predicate());
      std::vector<std::string> codes;
      // GoTop comes after SetFilter because the previous walk left the table at its end.
      for (chart.GoTop(); !chart.Eof(); chart.Skip()) codes.push_back(chart.Str("ACCNUMBER"));
      return codes;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(visible("1000??  "), (V{"100000  ", "100010  "}));
    EXPECT_EQ(visible("????1001"), (V{"10001001", "20001001"}));
    EXPECT_EQ(visible("10000001"), (V{"10000001"}));
    EXPECT_EQ(visible("????????").size(), 5u);
    // With no condition there is no predicate, and the null one given to SetFilter above leaves
    // all five records visible.
    EXPECT_EQ(WILD("????????", "ACCNUMBER").Predicate(), nullptr);
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace kav
