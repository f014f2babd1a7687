// Key expressions: every key the ledger builds, evaluated on known records,
// and the expressions that must be refused.
#include "platform/storage/key_expr.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/values/error.h"

namespace kav {
namespace {

// TRNACC C8, TRNAMT N11.2, TRNBATCHID N5, TRNDATE D, TRNREF C6, TRNBANK N2,
// TRNNARR1 C25, BRFNARR C6, FLAG L.
const RecordLayout& Fields() {
  // Static, so that the one layout outlives every KeyExpr compiled against it.
  static const RecordLayout layout(Layout{
      {"TRNACC", FieldType::kChar, 8, 0},
      {"TRNAMT", FieldType::kNumeric, 11, 2},
      {"TRNBATCHID", FieldType::kNumeric, 5, 0},
      {"TRNDATE", FieldType::kDate, 8, 0},
      {"TRNREF", FieldType::kChar, 6, 0},
      {"TRNBANK", FieldType::kNumeric, 2, 0},
      {"TRNNARR1", FieldType::kChar, 25, 0},
      {"BRFNARR", FieldType::kChar, 6, 0},
      {"FLAG", FieldType::kLogical, 1, 0},
  });
  return layout;
}

// Builds the raw bytes of one record: a deletion mark, then the fields in the order and widths of
// Fields(), 73 bytes in all. A change to either must be made in both, or the expressions read the
// wrong bytes.
std::string Record(std::string acc, std::string amt, std::string batch, std::string date,
                   std::string ref, std::string bank, std::string narr, std::string brf,
                   char flag = 'F') {
  // Cutting to the width first matters: with a longer string the unsigned w - s.size() would wrap
  // round to a huge count. Numbers are padded on the left, text and dates on the right.
  auto pad = [](std::string s, size_t w, bool right) {
    s = s.substr(0, w);
    return right ? std::string(w - s.size(), ' ') + s : s + std::string(w - s.size(), ' ');
  };
  return " " + pad(acc, 8, false) + pad(amt, 11, true) + pad(batch, 5, true) + pad(date, 8, false) +
         pad(ref, 6, false) + pad(bank, 2, true) + pad(narr, 25, false) + pad(brf, 6, false) + flag;
}

// Evaluate writes into a plain buffer, so the string is first sized to the compiled width.
std::string Key(const std::string& expr, const std::string& record) {
  KeyExpr k = KeyExpr::Compile(expr, Fields(), "TEST.IDX");
  std::string out(static_cast<size_t>(k.width()), '\0');
  k.Evaluate(record.data(), 1, "TEST.DBF", out.data());
  return out;
}

// The spaces in the expected keys count. Batch 42 gives 10000 + 42 = 10042, which in six places is
// " 10042". SUBSTR from character 8 of the 25-wide narration always leaves 18 bytes, so "  Smith
// J" is followed by nine spaces. Thirty days after 5 March 1987 is 4 April.
TEST(KeyExprTest, KeysOfTheLedger) {
  const std::string r =
      Record("10001001", "-1234.50", "42", "19870305", "000123", "3", "PAYROLL  Smith J", "abc");
  struct Case {
    const char* expr;
    std::string key;
  } cases[] = {
      {"trnacc", "10001001"},
      {"TRNACC", "10001001"},
      {"trnacc+STR(trnamt,11,2)", "10001001   -1234.50"},
      {"STR((10000+trnbatchid),6,0)+trnref+trnacc+STR(trnamt,11,2)",
       " 10042000123"
       "10001001"
       "   -1234.50"},
      {"STR(trnbank,2,0)+trnref", " 3000123"},
      {"STR(trnbank,2,0)+UPPER(brfnarr)", " 3ABC   "},
      {"STR(trnbank,2,0)+SUBSTR(trnnarr1,8)+trnref",
       " 3"
       "  Smith J         "
       "000123"},
      {"STR(trnbank,2,0)+trnref+dateidx(trndate)",
       " 3000123"
       "1987 3 5"},
      {"trnacc+STR(YEAR(trndate),4,0)+STR(MONTH(trndate),2,0)+STR(DAY(trndate),2,0)",
       "10001001"
       "1987 3 5"},
      {"DTOS(trndate)", "19870305"},
      {"DTOS(trndate + 30)", "19870404"},
      {"STR(trndate - trndate, 3)", "  0"},
      {"SUBSTR(trnacc,5,2)", "10"},
      {"LEFT(trnacc,4)+RIGHT(trnacc,2)", "100001"},
      {"LOWER(trnref)+'x'+\"y\"", "000123xy"},
      {"STR(trnamt)", "     -1235"},  // STR's default width 10, rounded half away
      {"STR(trnamt,5,0)", "-1235"},
      {"STR(trnamt,4,0)", "****"},  // too wide: asterisks
      {"STR(-trnbatchid*2+1,5,1)", "-83.0"},
      {"SUBSTR(trnacc,20)", ""},  // compiles to nothing: refused below
  };
  for (const Case& c : cases) {
    // Compared as a std::string, since == on two char pointers would compare addresses.
    if (std::string(c.expr) == "SUBSTR(trnacc,20)") continue;
    EXPECT_EQ(Key(c.expr, r), c.key) << c.expr;
  }
}

TEST(KeyExprTest, EmptyAndBlankFieldsGiveSortableKeys) {
  const std::string blank = Record("", "", "", "", "", "", "", "");
  // A blank number counts as 0, but a blank date becomes eight spaces, which sort before the
  // digits of any real date. The key keeps its full width either way.
  EXPECT_EQ(Key("STR(trnbank,2,0)+dateidx(trndate)", blank), " 0" + std::string(8, ' '));
  EXPECT_EQ(Key("trnacc+STR(trnamt,11,2)", blank), std::string(8, ' ') + "       0.00");
  EXPECT_EQ(Key("trndate", blank), std::string(8, ' '));
}

TEST(KeyExprTest, NarrationKeysSortWithAndWithoutRegardToCase) {
  // Both records have bank 1, so the keys begin alike and only the narration decides their order.
  const std::string abc = Record("", "", "", "", "", "1", "", "abc");
  const std::string abd = Record("", "", "", "", "", "1", "", "ABD");
  // The creation key puts ABD first, the repair key abc.
  EXPECT_LT(Key("STR(trnbank,2,0)+brfnarr", abd), Key("STR(trnbank,2,0)+brfnarr", abc));
  // As bytes, 'A' (0x41) comes before 'a' (0x61), which put ABD first above. In upper case the
  // third letter decides, C before D.
  EXPECT_LT(Key("STR(trnbank,2,0)+UPPER(brfnarr)", abc),
            Key("STR(trnbank,2,0)+UPPER(brfnarr)", abd));
}

TEST(KeyExprTest, NumericKeysSortAsNumbers) {
  // A bare numeric field makes a kNumeric key of eight bytes, not the digits as text. As text,
  // "-0.01" would sort before "-1000.00".
  KeyExpr k = KeyExpr::Compile("trnamt", Fields(), "TEST.IDX");
  EXPECT_EQ(k.kind(), KeyKind::kNumeric);
  std::vector<std::string> amounts = {"-1000.00", "-0.01", "0.00", "0.50", "2.00", "999.99"};
  std::vector<std::string> keys;
  for (const std::string& a : amounts) {
    std::string out(8, '\0');
    std::string r = Record("", a, "", "", "", "", "", "");
    k.Evaluate(r.data(), 1, "T", out.data());
    keys.push_back(out);
  }
  // std::string compares bytes as unsigned values, so this holds only if the encoding itself puts
  // negative amounts below zero and larger ones later.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(*k.SeekKey(0.5), keys[3]);
  // Stored keys are eight bytes long, so a nine-byte search key can equal none of them.
  EXPECT_EQ(k.SeekKey(0.505)->size(), 9u);  // not a value the field can hold: finds nothing
  // Text has no meaning as a search value for a numeric key, so no key comes back.
  EXPECT_FALSE(k.SeekKey("1"));
}

// SeekKey formats a value the way the first part of the expression would, giving only the
// beginning of a full key. For (10000+trnbatchid) in six places, 7 becomes " 10007", constant
// included.
TEST(KeyExprTest, SearchValuesConvertLikeTheLeadingField) {
  struct Case {
    const char* expr;
    double number;
    std::optional<std::string> key;
  } cases[] = {
      {"STR(trnbank,2,0)+trnref", 3, " 3"},
      {"STR((10000+trnbatchid),6,0)+trnref", 7, " 10007"},
      {"STR(trnamt,11,2)", -2.5, "      -2.50"},
      {"trnacc+STR(trnbank,2,0)", 3, std::nullopt},  // begins with a text field
  };
  for (const Case& c : cases) {
    KeyExpr k = KeyExpr::Compile(c.expr, Fields(), "TEST.IDX");
    EXPECT_EQ(k.SeekKey(c.number), c.key) << c.expr;
  }
  KeyExpr d = KeyExpr::Compile("dateidx(trndate)+trnref", Fields(), "TEST.IDX");
  // dateidx pads month and day with spaces, while the bare date field below gives plain YYYYMMDD.
  // The search key has to follow whichever form the index holds.
  EXPECT_EQ(*d.SeekKey(Date::FromYmd(1988, 1, 1)), "1988 1 1");
  EXPECT_FALSE(d.SeekKey(1.0));
  KeyExpr plain = KeyExpr::Compile("trndate", Fields(), "TEST.IDX");
  EXPECT_EQ(*plain.SeekKey(Date::FromYmd(1987, 12, 25)), "19871225");
}

TEST(KeyExprTest, ExpressionsThatCannotBeKeysAreRefused) {
  // Some of these parse well and fail only on their size: eleven 25-byte narrations come to 275
  // bytes, and one STR asks for 300.
  const char* bad[] = {
      "",
      "trnxyz",         // unknown field
      "trnacc+trnamt",  // text + number
      "trnacc*2",
      "STR(trnacc,2,0)",
      "STR(trnamt,trnbank,0)",  // width not a constant
      "UPPER(trnamt)",
      "YEAR(trnacc)",
      "TRIM(trnacc)",  // keys of varying length
      "NOSUCH(trnacc)",
      "trn->trnacc",
      "(trnacc",
      "trnacc)",
      "'open",
      "STR(trnamt,300,0)",
      "SUBSTR(trnacc,20)",  // empty
      "trnnarr1+trnnarr1+trnnarr1+trnnarr1+trnnarr1+trnnarr1+trnnarr1+trnnarr1+trnnarr1+trnnarr1+"
      "trnnarr1",
      "1..2",
  };
  for (const char* expr : bad) {
    try {
      KeyExpr::Compile(expr, Fields(), "TEST.IDX");
      // ADD_FAILURE does not leave the test, so the remaining expressions are still tried.
      ADD_FAILURE() << "compiled: " << expr;
    } catch (const KavError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kIndex) << expr;
      EXPECT_EQ(e.file(), "TEST.IDX");
    }
  }
  // The brackets balance, so it is the nesting 200 deep that is refused, not the syntax.
  std::string deep(200, '(');
  deep += "trnacc" + std::string(200, ')');
  EXPECT_THROW(KeyExpr::Compile(deep, Fields(), "TEST.IDX"), KavError);
}

TEST(KeyExprTest, DamagedNumberInARecordIsAnErrorNamingRecordAndField) {
  KeyExpr k = KeyExpr::Compile("STR(trnamt,11,2)", Fields(), "TEST.IDX");
  std::string r = Record("1000", "***********", "", "", "", "", "", "");
  // Eleven bytes, the width of STR(trnamt,11,2), which Evaluate may fill.
  std::string out(11, '\0');
  try {
    // The error must name the table passed here, not the TEST.IDX given to Compile, and carry the
    // record number 7.
    k.Evaluate(r.data(), 7, "TRN001.DBF", out.data());
    FAIL();
  } catch (const KavError& e) {
    EXPECT_EQ(e.file(), "TRN001.DBF");
    EXPECT_NE(e.detail().find("record 7, field TRNAMT"), std::string::npos) << e.detail();
  }
}

TEST(KeyExprTest, RegisteredFunctionsJoinTheLanguage) {
  // The entry gives the name, the argument kinds, the result kind and its width. Compile needs the
  // width beforehand, as every key of an index has the same length.
  RegisterKeyFunction(
      {"PERIODOF", {KeyKind::kDate}, KeyKind::kChar, 3, [](const std::vector<KeyValue>& args) {
         KeyValue v;
         // December gives "12", one short of the declared width of 3. The evaluated key is padded,
         // hence the space before the bar in "12 |".
         v.text = std::to_string(args[0].date.Month());
         return v;
       }});
  const std::string r = Record("", "", "", "19871225", "", "", "", "");
  EXPECT_EQ(Key("periodof(trndate)+'|'", r), "12 |");
  // The argument kinds are checked when compiling: a text field where a date is declared is
  // refused before any record is read.
  EXPECT_THROW(KeyExpr::Compile("periodof(trnacc)", Fields(), "T"), KavError);
}

}  // namespace
}  // namespace kav
