// Damaged tables and import files as they reach the ledger from other
// programs and old backups: each is refused or reported with a clear
// message, never misread, never a crash.
#include <gtest/gtest.h>

#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"
#include "table_fixture.h"

namespace kav {
namespace {

using testing::RawDbf;
using testing::TempDirTest;

// Builds the sound table that the cases damage, usually in one place. The header takes 32 + 4 * 32
// + 1 = 161 bytes and the three records 3 * 29 = 87, so the end mark stands at offset 248. The
// blank date and the "?" flag of the third record are legal empty values, not damage.
RawDbf Sound() {
  RawDbf d;
  d.fields = {
      {"ACCNUMBER", 'C', 8}, {"ACCBAL", 'N', 11, 2}, {"ACCDATE", 'D', 8}, {"ACCFLAG", 'L', 1}};
  // flag, ACCNUMBER, ACCBAL, ACCDATE, ACCFLAG: 29 bytes each.
  d.records = {
      " 10000000"
      "     100.00"
      "19870305"
      "T",
      " 20000000"
      "      -5.50"
      "19871225"
      "F",
      " 30000000"
      "       0.00"
      "        "
      "?"};
  return d;
}

// What Table::Open makes of the file: kRefused throws, kDamaged opens for reading with its
// problems listed and changes refused, and kSound opens with no problem at all.
enum class Outcome { kRefused, kDamaged, kSound };

class BadTableTest : public TempDirTest {};

// Writes each damaged file, opens it and compares the result with the expected outcome. An opened
// table must give exactly the stated records, and a refused one must name the file and the reason.
TEST_F(BadTableTest, EveryDamagedTableIsRefusedOrReported) {
  struct Case {
    const char* row;
    // A std::function and not a plain function pointer, because the case of the file cut to 20
    // bytes captures `sound`.
    std::function<std::string()> bytes;
    Outcome outcome;
    uint32_t records;     // readable records when it opens
    const char* message;  // part of the error or of the first problem
  };
  const std::string sound = Sound().Bytes();
  const Case cases[] = {
      {"1: count larger than the records present",
       [] {
         RawDbf d = Sound();
         // The three records present are what can be read, whatever the header counts.
         d.count = 5;
         return d.Bytes();
       },
       Outcome::kDamaged, 3, "counts 5 records but the file holds 3"},
      {"2: count smaller than the records present",
       [] {
         RawDbf d = Sound();
         // The header's count limits what is read here: the third record is reported as lying
         // beyond it but is not among the readable ones.
         d.count = 2;
         return d.Bytes();
       },
       Outcome::kDamaged, 2, "1 records beyond the 2"},
      {"3: a torn last record",
       [] {
         RawDbf d = Sound();
         d.end_mark = false;
         // The count claims a fourth record, but only 5 of its 29 bytes follow, so three whole
         // records remain.
         d.count = 4;
         return d.Bytes() + " 4000";
       },
       Outcome::kDamaged, 3, "torn record at offset"},
      {"3: bytes past the counted records that are no end mark",
       [] { return Sound().Bytes().substr(0, Sound().Bytes().size() - 1) + " 4000"; },
       Outcome::kDamaged, 3, "torn record at offset 248"},
      {"4: no end mark",
       [] {
         RawDbf d = Sound();
         // Count and file length still agree without the mark, so its absence alone is no problem.
         d.end_mark = false;
         return d.Bytes();
       },
       Outcome::kSound, 3, ""},
      {"5: an end mark where a record should start, and junk after it",
       [] { return Sound().Bytes() + "GARBAGE GARBAGE GARBAGE GARBAGE"; }, Outcome::kSound, 3, ""},
      {"6: header length shorter than the descriptors",
       [] {
         RawDbf d = Sound();
         // Room for three descriptors, 129 bytes, where the table has four and needs 161.
         d.header_length = 32 + 32 * 3 + 1;
         return d.Bytes();
       },
       Outcome::kRefused, 0, "not a valid table"},
      {"6: header length longer than the descriptors",
       [] {
         RawDbf d = Sound();
         // Exactly one record too long, 190 bytes instead of 161. The rest would still divide into
         // whole records, so a reader that believed it would silently lose the first one.
         d.header_length = 32 + 32 * 4 + 1 + 29;
         return d.Bytes();
       },
       Outcome::kRefused, 0, "not a valid table"},
      {"6: no 0x0D after the descriptors",
       [] {
         RawDbf d = Sound();
         d.terminator = false;
         return d.Bytes();
       },
       Outcome::kRefused, 0, "not a valid table"},
      {"7: record length is not 1 + the widths",
       [] {
         RawDbf d = Sound();
         d.record_length = 30;
         return d.Bytes();
       },
       Outcome::kRefused, 0, "record length"},
      {"8: a field that runs past the record",
       [] {
         RawDbf d = Sound();
         // The widths now add up to 228 with the deletion flag, while the record length is held at
         // 29, so the last field would reach into the records that follow.
         d.fields[3].width = 200;
         d.record_length = 29;
         return d.Bytes();
       },
       Outcome::kRefused, 0, "not a valid table"},
      {"9: header length 0",
       [] {
         RawDbf d = Sound();
         d.header_length = 0;
         return d.Bytes();
       },
       Outcome::kRefused, 0, "length is 0"},
      {"9: record length 0",
       [] {
         RawDbf d = Sound();
         d.record_length = 0;
         return d.Bytes();
       },
       Outcome::kRefused, 0, "length is 0"},
      {"10: count 0xFFFFFFFF",
       [] {
         RawDbf d = Sound();
         // The largest count four bytes can hold. Multiplied by 29 it no longer fits in 32 bits,
         // so the size needed must not be worked out in that width.
         d.count = 0xFFFFFFFF;
         return d.Bytes();
       },
       Outcome::kDamaged, 3, "counts 4294967295 records"},
      {"10: record length 65535",
       [] {
         RawDbf d = Sound();
         d.count = 0xFFFFFFFF;
         // Both numbers are extreme, but the record length already disagrees with the 29 bytes the
         // fields add up to, and that refuses the table.
         d.record_length = 65535;
         return d.Bytes();
       },
       Outcome::kRefused, 0, "record length"},
      {"11: bytes after the NUL of a field name",
       [] {
         RawDbf d = Sound();
         // The explicit length keeps the NUL inside the string. The 11 bytes kept are the nine
         // letters, the NUL and one Z, and the name must be read only as far as the NUL.
         d.fields[0].name = std::string("ACCNUMBER\0ZZ", 12).substr(0, 11);
         return d.Bytes();
       },
       Outcome::kSound, 3, ""},
      {"12: a memo field",
       [] {
         RawDbf d = Sound();
         d.fields[3].type = 'M';
         return d.Bytes();
       },
       Outcome::kRefused, 0, "memo"},
      {"12: an unknown field type",
       [] {
         RawDbf d = Sound();
         d.fields[3].type = 'X';
         return d.Bytes();
       },
       Outcome::kRefused, 0, "unsupported type"},
      {"12: a garbage field name",
       [] {
         RawDbf d = Sound();
         d.fields[1].name = "\x01\x02";
         return d.Bytes();
       },
       Outcome::kRefused, 0, "garbage field name"},
      {"12: no name",
       [] {
         RawDbf d = Sound();
         d.fields[1].name = "";
         return d.Bytes();
       },
       Outcome::kRefused, 0, "has no name"},
      {"12: a date field not 8 wide",
       [] {
         RawDbf d = Sound();
         d.fields[2].width = 7;
         // The flag takes the byte the date gave up, so the widths still add up to 28 and the
         // date's own width is what gets the table refused.
         d.fields[3].width = 2;
         return d.Bytes();
       },
       Outcome::kRefused, 0, "date field"},
      {"15: a deletion flag other than blank or *",
       [] {
         RawDbf d = Sound();
         // Index 1 is record 2 in the message. The record is still counted and walked over,
         // because an unknown flag does not mean deleted.
         d.records[1][0] = 'X';
         return d.Bytes();
       },
       Outcome::kDamaged, 3, "record 2 has deletion flag \"X\""},
      {"16: shorter than 32 bytes", [&] { return sound.substr(0, 20); }, Outcome::kRefused, 0,
       "not a valid table"},
      {"16: not a DBF at all",
       [] {
         // At 240 bytes the text is long enough to hold a header, so it must be refused for its
         // contents and not for its size.
         return std::string("This is a letter to the bank manager.\r\n", 40) +
                std::string(200, 'x');
       },
       Outcome::kRefused, 0, "not a valid table"},
      {"16: an empty file", [] { return std::string(); }, Outcome::kRefused, 0,
       "not a valid table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    WriteFile("BAD.DBF", c.bytes());
    const std::string before = ReadFile("BAD.DBF");
    try {
      Table t = Table::Open(dir(), "BAD");
      ASSERT_NE(c.outcome, Outcome::kRefused) << "opened";
      EXPECT_EQ(t.RecCount(), c.records);
      // Counted by walking as well, so that RecCount and what GoTop and Skip reach cannot disagree
      // unnoticed.
      uint32_t seen = 0;
      for (t.GoTop(); !t.Eof(); t.Skip()) ++seen;
      EXPECT_EQ(seen, c.records);
      if (c.outcome == Outcome::kSound) {
        // gtest evaluates the streamed text only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(t.Problems().empty()) << t.Problems().front();
      } else {
        ASSERT_FALSE(t.Problems().empty());
        bool said = false;
        // One file may have several problems, and the expected text may be in any of them.
        for (const std::string& p : t.Problems()) said |= p.find(c.message) != std::string::npos;
        EXPECT_TRUE(said) << t.Problems().front();
        // Damage is never made worse: changes are refused until repaired.
        t.GoTop();
        EXPECT_THROW(t.SetStr("ACCNUMBER", "X"), KavError);
        EXPECT_THROW(t.AppendBlank(), KavError);
        EXPECT_THROW(t.Pack(), KavError);
      }
    } catch (const KavError& e) {
      // An error from a table that should have opened lands here too and fails the case.
      ASSERT_EQ(c.outcome, Outcome::kRefused) << e.what();
      EXPECT_EQ(e.kind(), ErrorKind::kDatabase);
      EXPECT_EQ(e.file(), "BAD.DBF");
      EXPECT_NE(e.detail().find(c.message), std::string::npos) << e.detail();
    }
    // The table is closed by now, so this also covers anything written by the refused changes or
    // on closing.
    EXPECT_EQ(ReadFile("BAD.DBF"), before);  // only looked at
  }
}

// Damage inside the field values does not stop the table from opening; it shows when a value is
// read, or when CheckRecords goes through them all.
TEST_F(BadTableTest, UnreadableFieldValuesAreReportedNotReadAsZero) {
  RawDbf d = Sound();
  // The balance starts at 9, after the deletion flag and the 8-byte account number, and the date
  // at 20. Each replacement has the width of its field, so the layout stays sound.
  d.records[0].replace(9, 11, "***********");  // an old overflow
  d.records[1].replace(9, 11, "   12AB.00 ");
  d.records[2].replace(20, 8, "20231345");  // no 45th of the 13th month
  WriteFile("BAD.DBF", d.Bytes());
  Table t = Table::Open(dir(), "BAD");
  // Opening judges the structure only, so the three bad values are not listed yet.
  EXPECT_TRUE(t.Problems().empty());
  t.GoTop();
  try {
    t.Cents("ACCBAL");
    FAIL();
  } catch (const KavError& e) {
    EXPECT_STREQ(e.what(),
                 "Database error: BAD.DBF: record 1, field ACCBAL: not a number (\"***********\")");
  }
  // A total that skipped the unreadable balance would look right and be wrong, so Sum throws
  // instead.
  EXPECT_THROW(t.Sum("ACCBAL"), KavError);
  EXPECT_THROW(t.IndexOn("STR(accbal,11,2)", "BAD"), KavError);
  t.Goto(3);
  // Unlike a number, an impossible date reads as empty without an error, which leaves CheckRecords
  // to report it.
  EXPECT_TRUE(t.DateOf("ACCDATE").IsEmpty());
  std::vector<std::string> check = t.CheckRecords();
  ASSERT_EQ(check.size(), 3u);
  EXPECT_EQ(check[0], "record 1, field ACCBAL: not a number (\"***********\")");
  EXPECT_EQ(check[1], "record 2, field ACCBAL: not a number (\"   12AB.00 \")");
  EXPECT_EQ(check[2], "record 3, field ACCDATE: not a date (\"20231345\")");
}

// Repairs each kind of damage that still lets a table open, then shows that it opens without
// problems, takes a change and needs no second repair.
TEST_F(BadTableTest, RepairKeepsEveryRecordTheFileHolds) {
  struct Case {
    const char* row;
    std::function<std::string()> bytes;
    uint32_t records;
  } cases[] = {
      {"1",
       [] {
         RawDbf d = Sound();
         d.count = 7;
         return d.Bytes();
       },
       3},
      {"2",
       [] {
         RawDbf d = Sound();
         // Repair goes by the records in the file: the two beyond the count of 1 are brought back,
         // not cut off.
         d.count = 1;
         return d.Bytes();
       },
       3},
      {"3",
       [] {
         RawDbf d = Sound();
         d.end_mark = false;
         // These 12 bytes are the deletion flag, the whole account number and 3 of the balance's
         // 11 bytes. Repair fills the record up and keeps it as the fourth.
         return d.Bytes() + " 40000000   ";
       },
       4},
      {"15",
       [] {
         RawDbf d = Sound();
         d.records[2][0] = '\0';
         return d.Bytes();
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    WriteFile("BAD.DBF", c.bytes());
    std::vector<std::string> done = Table::Repair(dir(), "BAD");
    EXPECT_FALSE(done.empty());
    Table t = Table::Open(dir(), "BAD");
    EXPECT_TRUE(t.Problems().empty());
    EXPECT_EQ(t.RecCount(), c.records);
    // The last record is the one a wrong count or a torn end would lose.
    t.GoBottom();
    if (std::string(c.row) == "3") {
      EXPECT_EQ(t.Str("ACCNUMBER"), "40000000");
      EXPECT_EQ(t.Cents("ACCBAL"), Money());  // the torn part became blanks
    }
    t.SetStr("ACCNUMBER", "CHANGED");  // sound again, so it can change
    // A second repair has nothing to do, which its empty list of actions shows.
    EXPECT_TRUE(Table::Repair(dir(), "BAD").empty());
  }
}

class ImportTest : public TempDirTest {
 protected:
  // An empty table with character, numeric, date and logical fields, so that one import line can
  // try each conversion.
  Table Target() {
    return Table::Create(dir(), "RPL001",
                         {{"RPLID", FieldType::kChar, 1, 0},
                          {"RPLDESCRIP", FieldType::kChar, 30, 0},
                          {"RPLAMT", FieldType::kNumeric, 11, 2},
                          {"RPLDATE", FieldType::kDate, 8, 0},
                          {"RPLFLAG", FieldType::kLogical, 1, 0}});
  }
  ImportReport Import(Table& t, const std::string& text) {
    WriteFile("IMPORT.TXT", text);
    return t.AppendFromText(root() / "IMPORT.TXT");
  }
};

TEST_F(ImportTest, DelimitedLinesFillFieldsInOrder) {
  Table t = Target();
  // The blank line and the closing 0x1A give neither a record nor a problem, which leaves four
  // records. Values beyond the fifth field are ignored.
  ImportReport r =
      Import(t,
             "\xEF\xBB\xBF\"A\",\"a \"\"quoted\"\" word, with a comma\",12.5,19870305,T\r\n"
             "\"B\",\"Short\"\n"
             "\"C\",\"Extra\",-3,,F,\"ignored\",99\n"
             "\n"
             "D, unquoted text ,+7.\n"
             "\x1A");
  EXPECT_TRUE(r.problems.empty()) << r.problems.front().reason;
  ASSERT_EQ(r.appended, 4);
  t.GoTop();
  EXPECT_EQ(t.Str("RPLID"), "A");  // the byte-order mark is not part of the value
  // The doubled quotes become single ones and the comma inside them does not split the value. Its
  // 29 characters are padded to the field's 30.
  EXPECT_EQ(t.Str("RPLDESCRIP"), "a \"quoted\" word, with a comma ");
  EXPECT_EQ(t.Cents("RPLAMT"), Money::FromCents(1250));
  EXPECT_EQ(t.DateOf("RPLDATE"), Date::FromYmd(1987, 3, 5));
  EXPECT_TRUE(t.Bool("RPLFLAG"));
  t.Skip();
  EXPECT_EQ(t.Cents("RPLAMT"), Money());  // missing values leave the fields empty
  EXPECT_TRUE(t.DateOf("RPLDATE").IsEmpty());
  t.Skip();
  EXPECT_EQ(t.Cents("RPLAMT"), Money::FromCents(-300));
  t.Skip();
  // The blank before an unquoted value is dropped.
  EXPECT_EQ(t.Str("RPLDESCRIP").substr(0, 14), "unquoted text ");
  EXPECT_EQ(t.Cents("RPLAMT"), Money::FromCents(700));
}

TEST_F(ImportTest, LinesThatCannotBeStoredAreReportedAndLeftOut) {
  Table t = Target();
  std::string text =
      "\"A\",\"Fine\",1\n"                            // 1
      "\"B\",\"unterminated,2\n"                      // 2
      "\"C\",\"Comma decimal\",\"1.234,56\"\n"        // 3
      "\"D\",\"Exponent\",1e6\n"                      // 4
      "\"E\",\"Brackets\",(5)\n"                      // 5
      "\"F\",\"Sixteen digits\",1234567890123456\n"   // 6
      "\"G\",\"Bad date\",1,20231345\n"               // 7
      "\"H\",\"Bad flag\",1,,maybe\n"                 // 8
      + std::string("\"I\",\"NUL\0byte\",1\n", 17) +  // 9
      "\"J\",\"" + std::string(1 << 20, 'x') +
      "\"\n"                     // 10: a 1 MB line
      "\"K\",\"Fine too\",2\n";  // 11
  ImportReport r = Import(t, text);
  EXPECT_EQ(r.appended, 2);
  std::vector<int> lines;
  for (const ImportProblem& p : r.problems) lines.push_back(p.line);
  EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(r.problems[0].reason, "unterminated quote");
  EXPECT_NE(r.problems[1].reason.find("not a number"), std::string::npos);
  EXPECT_NE(r.problems[4].reason.find("does not fit"), std::string::npos);
  EXPECT_NE(r.problems[7].reason.find("NUL"), std::string::npos);
  EXPECT_NE(r.problems[8].reason.find("longer than"), std::string::npos);
  // Only the 1 and 2 of the stored lines add up. Had the line with the bad date left its amount
  // behind, the sum would be 4.00.
  EXPECT_EQ(t.Sum("RPLAMT"), Money::FromCents(300));  // nothing stored wrong
}

TEST_F(ImportTest, AMissingFileIsOneClearError) {
  Table t = Target();
  try {
    t.AppendFromText(root() / "NOSUCH.PXB");
    FAIL();
  } catch (const KavError& e) {
    // A file that cannot be found is an error of the kDos kind, not of the table, and it is named
    // without its folder.
    EXPECT_EQ(e.kind(), ErrorKind::kDos);
    EXPECT_EQ(e.file(), "NOSUCH.PXB");
  }
  EXPECT_EQ(t.RecCount(), 0u);
}

}  // namespace
}  // namespace kav
