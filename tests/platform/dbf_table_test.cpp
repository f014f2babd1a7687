// Table operations as the ledger relies on them: navigation over visible
// records, seek, locate, filters, changes and the bulk operations.
#include "platform/storage/dbf_table.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/values/error.h"
#include "table_fixture.h"

namespace kav {
namespace {

using testing::TempDirTest;

// Builds small tables in a temporary directory, changes them and reads them back by record number,
// through an index or as raw bytes of the file. Lines makes a table in record order; Accounts
// walks it from the top and so shows which records are visible and in which order. Navigation and
// Seek pass over records that are deleted or filtered out, while Goto still reaches a deleted one.
// The order of calls matters: many operations move the current record, and the setters and Delete
// act on whichever record is current.
class TableTest : public TempDirTest {
 protected:
  // A transaction table with one line per (account, amount in cents).
  Table Lines(const std::vector<std::pair<std::string, int64_t>>& lines,
              std::string_view name = "TRN001") {
    // Batch numbers count from 1, so each line's TRNBATCHID equals its record number until a test
    // changes it. The table comes back without an index and with the last appended line current.
    Table t = Table::Create(dir(), name, testing::TransactionLayout());
    int batch = 1;
    for (const auto& [acc, cents] : lines) {
      t.AppendBlank();
      t.SetStr("TRNLEDGER", "GL");
      t.SetInt("TRNBATCHID", batch++);
      t.SetStr("TRNACC", acc);
      t.SetMoney("TRNAMT", Money::FromCents(cents));
    }
    return t;
  }

  // Leaves the table at end of file, so a caller that needs a position must move again. TRNACC is
  // blank-padded to eight characters; the first four tell the test accounts apart.
  static std::vector<std::string> Accounts(Table& t) {
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) out.push_back(t.Str("TRNACC").substr(0, 4));
    return out;
  }
};

TEST_F(TableTest, ValuesOfEveryTypeSurviveCloseAndReopen) {
  {
    Table t = Table::Create(dir(), "trn001", testing::TransactionLayout());
    t.AppendBlank();
    t.SetStr("trnledger", "GL");
    t.SetInt("TRNBATCHID", 42);
    t.SetDate("TRNDATE", Date::FromYmd(1987, 3, 5));
    t.SetStr("TRNNARR1", "Caf\x82 bill");  // code page 437 bytes as they are
    t.SetMoney("TRNAMT", Money::FromCents(-123456));
    t.AppendBlank();
    // 2.675 has no exact binary form and lies slightly below the half, so rounding the raw double
    // would give 2.67; the decimal value has to be rounded, giving 2.68.
    t.SetNum("TRNAMT", 2.675);
  }
  EXPECT_TRUE(std::filesystem::exists(root() / "TRN001.DBF"));
  Table t = Table::Open(dir(), "Trn001");
  ASSERT_EQ(t.RecCount(), 2u);
  EXPECT_EQ(t.name(), "TRN001");
  EXPECT_EQ(t.Str("TRNLEDGER"), "GL");
  EXPECT_EQ(t.Int("TRNBATCHID"), 42);
  EXPECT_EQ(t.DateOf("TRNDATE"), Date::FromYmd(1987, 3, 5));
  EXPECT_EQ(t.Str("TRNNARR1"), std::string("Caf\x82 bill") + std::string(16, ' '));
  EXPECT_EQ(t.Cents("TRNAMT"), Money::FromCents(-123456));
  t.Skip();
  EXPECT_EQ(t.Cents("TRNAMT"), Money::FromCents(268));  // as written, halves away from zero
  EXPECT_EQ(t.Str("TRNACC"), std::string(8, ' '));

  const std::string bytes = ReadFile("TRN001.DBF");
  // A 32-byte file header, 32 bytes for each of the ten fields and one terminator byte make 353.
  // Two records of 89 bytes and the end mark bring the file to 532.
  const size_t header = 32 + 32 * 10 + 1;
  ASSERT_EQ(bytes.size(), header + 2 * 89 + 1);
  EXPECT_EQ(bytes[0], '\x03');
  EXPECT_EQ(bytes[header - 1], '\x0D');
  EXPECT_EQ(bytes.back(), '\x1A');
  // The offset passes the deletion flag and the fields before TRNAMT, 78 bytes; the amount is
  // right-aligned text in the last 11 of the record's 89.
  EXPECT_EQ(bytes.substr(header + 1 + 2 + 5 + 1 + 8 + 6 + 2 + 45 + 8, 11), "   -1234.56");
}

TEST_F(TableTest, EmptyTableIsAtEndOfFileAndAppendBlankGivesEmptyFields) {
  Table t = Table::Create(dir(), "EMPTY", testing::TransactionLayout());
  t.GoTop();
  EXPECT_TRUE(t.Eof());
  EXPECT_TRUE(t.Bof());
  // The end-of-file position is one past the last record, so with no records it is 1, the number
  // the first appended record then takes. Reading there gives blanks, not an error.
  EXPECT_EQ(t.RecNo(), 1u);
  EXPECT_EQ(t.Str("TRNACC"), std::string(8, ' '));
  EXPECT_FALSE(t.Seek("X"));

  t.AppendBlank();
  EXPECT_FALSE(t.Eof());
  EXPECT_EQ(t.RecNo(), 1u);
  EXPECT_EQ(t.Str("TRNREF"), "      ");
  EXPECT_EQ(t.Cents("TRNAMT"), Money());
  EXPECT_TRUE(t.DateOf("TRNDATE").IsEmpty());
  EXPECT_FALSE(t.IsDeleted());
}

TEST_F(TableTest, DeletedFirstRecordIsSkippedButCountedUntilPack) {
  Table t = Lines({{"1000", 1}, {"2000", 2}, {"3000", 3}});
  t.GoTop();
  t.Delete();
  t.GoTop();
  EXPECT_EQ(t.RecNo(), 2u);
  EXPECT_EQ(t.RecCount(), 3u);
  EXPECT_EQ(Accounts(t), (std::vector<std::string>{"2000", "3000"}));
  t.Goto(1);  // still reachable by number, and seen as deleted
  EXPECT_TRUE(t.IsDeleted());

  t.ShowDeleted(true);
  t.GoTop();
  EXPECT_EQ(t.RecNo(), 1u);
  t.ShowDeleted(false);

  t.Pack();
  EXPECT_EQ(t.RecCount(), 2u);
  EXPECT_EQ(t.RecNo(), 1u);
  EXPECT_EQ(t.Str("TRNACC").substr(0, 4), "2000");
}

TEST_F(TableTest, SkipPastEitherEnd) {
  Table t = Lines({{"1000", 1}, {"2000", 2}, {"3000", 3}});
  t.GoTop();
  t.Skip(2);
  EXPECT_EQ(t.RecNo(), 3u);
  t.Skip();
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.RecNo(), 4u);
  t.Skip(-1);  // back from the end of file
  EXPECT_EQ(t.RecNo(), 3u);
  // A skip beyond the start stops on record 1 with Bof set. The next move forward clears the flag.
  t.Skip(-10);
  EXPECT_TRUE(t.Bof());
  EXPECT_FALSE(t.Eof());
  EXPECT_EQ(t.RecNo(), 1u);
  t.Skip();
  EXPECT_FALSE(t.Bof());
  t.GoBottom();
  EXPECT_EQ(t.RecNo(), 3u);
  t.Goto(99);
  EXPECT_TRUE(t.Eof());
}

TEST_F(TableTest, SeekIsAPrefixSearchOnTheControllingIndex) {
  Table t = Lines({{"2000", 1}, {"1001", 2}, {"1000", 3}});
  t.IndexOn("trnacc", "TRNACC");
  EXPECT_EQ(Accounts(t), (std::vector<std::string>{"1000", "1001", "2000"}));
  // Both 1000 and 1001 begin with 10; the first in key order wins, which is record 3, not the
  // lowest record number.
  EXPECT_TRUE(t.Seek("10"));
  EXPECT_EQ(t.RecNo(), 3u);
  EXPECT_FALSE(t.Seek("3"));
  EXPECT_TRUE(t.Eof());
  EXPECT_TRUE(t.Seek("2000"));
  EXPECT_EQ(t.RecNo(), 1u);
  EXPECT_TRUE(t.Seek(""));
  EXPECT_EQ(t.RecNo(), 3u);
  EXPECT_FALSE(t.Seek("2000    X"));  // longer than the key
  // A sub-heading code sorts before the accounts beneath it.
  Table acc = Table::Create(dir(), "ACC001", {{"ACCNUMBER", FieldType::kChar, 8, 0}});
  for (const char* n : {"10001002", "100010", "10001001", "10000000"}) {
    acc.AppendBlank();
    acc.SetStr("ACCNUMBER", n);
  }
  acc.IndexOn("accnumber", "ACC001");
  // Short codes are padded with blanks, and a blank sorts below any digit, so the heading precedes
  // 10001001 and is met first although its accounts share the prefix.
  ASSERT_TRUE(acc.Seek("100010"));
  EXPECT_EQ(acc.Str("ACCNUMBER"), "100010  ");
  // A deleted first match is passed over for the next one.
  t.Seek("1000");
  t.Delete();
  EXPECT_TRUE(t.Seek("10"));
  EXPECT_EQ(t.RecNo(), 2u);
}

TEST_F(TableTest, SeekConvertsNumbersAndDatesAsTheKeyDoes) {
  Table t = Lines({{"1000", 1}, {"2000", -2}, {"3000", 3}});
  t.Goto(1);
  t.SetDate("TRNDATE", Date::FromYmd(1988, 1, 1));
  t.SetInt("TRNBANK", 12);
  t.SetStr("TRNREF", "000123");
  t.Goto(2);
  t.SetDate("TRNDATE", Date::FromYmd(1987, 12, 25));
  t.SetInt("TRNBANK", 3);
  t.SetInt("TRNBATCHID", -5);

  t.IndexOn("STR(trnbank,2,0)+trnref", "TEMP");
  // The number is formatted by the key's own STR, here to a blank and a 3, and then sought as a
  // prefix, so TRNREF need not be known.
  EXPECT_TRUE(t.Seek(3.0));
  EXPECT_EQ(t.RecNo(), 2u);
  EXPECT_TRUE(t.Seek(12.0));
  EXPECT_EQ(t.RecNo(), 1u);
  EXPECT_FALSE(t.Seek(4.0));

  t.IndexOn("STR((10000+trnbatchid),6,0)+trnref", "TEMP");
  EXPECT_EQ(t.RecNo(), 2u);  // 9995 sorts first
  // The sought 3 goes through the key's addition as well: 10000 + 3 gives 10003, the key of record
  // 3. Formatting a bare 3 would find nothing.
  EXPECT_TRUE(t.Seek(3.0));
  EXPECT_EQ(t.RecNo(), 3u);

  t.IndexOn("trnbatchid", "TEMP1");  // a numeric key
  t.GoTop();
  EXPECT_EQ(t.Int("TRNBATCHID"), -5);
  EXPECT_TRUE(t.Seek(3.0));
  EXPECT_EQ(t.RecNo(), 3u);
  // Numeric keys must match exactly: 2.5 lies between the keys 1 and 3 and finds neither.
  EXPECT_FALSE(t.Seek(2.5));
  EXPECT_THROW(t.Seek("3"), KavError);

  t.IndexOn("dateidx(trndate)+trnacc", "TEMP2");
  EXPECT_TRUE(t.Seek(Date::FromYmd(1988, 1, 1)));
  EXPECT_EQ(t.RecNo(), 1u);
  t.IndexOn("trndate", "TEMP2");
  EXPECT_TRUE(t.Seek(Date::FromYmd(1987, 12, 25)));
  EXPECT_EQ(t.RecNo(), 2u);
  EXPECT_TRUE(t.Seek(Date()));  // the empty date of record 3
  EXPECT_EQ(t.RecNo(), 3u);

  t.IndexOn("trnacc", "TEMP");
  try {
    t.Seek(1.0);
    FAIL() << "a number cannot be sought in an account key";
  } catch (const KavError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kIndex);
  }
}

TEST_F(TableTest, SeekWithoutAnIndexSearchesTheFirstField) {
  Table t = Table::Create(
      dir(), "ACC",
      {{"ACCNUMBER", FieldType::kChar, 8, 0}, {"ACCBAL", FieldType::kNumeric, 11, 2}});
  for (const char* acc : {"200000", "100010", "10001001"}) {
    t.AppendBlank();
    t.SetStr("ACCNUMBER", acc);
  }
  // Record 3, 10001001, has the same prefix but comes later. The value must still suit the field's
  // type, so a number is refused below.
  EXPECT_TRUE(t.Seek("100010"));
  EXPECT_EQ(t.RecNo(), 2u);  // the first in record order
  EXPECT_FALSE(t.Seek("3"));
  EXPECT_THROW(t.Seek(1.0), KavError);
}

TEST_F(TableTest, FilterHidesRecordsFromNavigationAndSeek) {
  Table t = Lines({{"1000", 5}, {"1001", -5}, {"2000", 7}, {"2001", -7}});
  t.IndexOn("trnacc", "TEMP");
  t.SetFilter([](const Table& r) { return r.Cents("TRNAMT") > Money(); });
  EXPECT_EQ(Accounts(t), (std::vector<std::string>{"1000", "2000"}));
  t.GoBottom();
  EXPECT_EQ(t.Str("TRNACC").substr(0, 4), "2000");
  t.Skip(-1);
  EXPECT_EQ(t.Str("TRNACC").substr(0, 4), "1000");
  // 1001 exists but the filter hides it, so even its full number does not find it.
  EXPECT_FALSE(t.Seek("1001"));
  EXPECT_TRUE(t.Seek("100"));
  EXPECT_EQ(t.Str("TRNACC").substr(0, 4), "1000");
  t.SetFilter(nullptr);
  EXPECT_EQ(Accounts(t).size(), 4u);
}

TEST_F(TableTest, LocateAndContinueVisitMatchesInOrder) {
  Table t = Lines({{"1000", 1}, {"2000", 2}, {"1001", 3}, {"1002", 4}});
  t.Goto(4);
  t.Delete();
  auto in_heading = [](const Table& r) { return r.Str("TRNACC").compare(0, 2, "10") == 0; };
  // Locate starts from the top, although record 4 is current, and its condition is kept for the
  // Continue calls that follow.
  ASSERT_TRUE(t.Locate(in_heading));
  EXPECT_EQ(t.RecNo(), 1u);
  ASSERT_TRUE(t.Continue());
  EXPECT_EQ(t.RecNo(), 3u);
  EXPECT_FALSE(t.Continue());  // 4 is deleted
  EXPECT_TRUE(t.Eof());
  EXPECT_FALSE(t.Locate([](const Table& r) { return r.Cents("TRNAMT") > Money::FromCents(9); }));
  EXPECT_TRUE(t.Eof());
}

TEST_F(TableTest, EveryOpenIndexFollowsAppendReplaceDeletePackAndZap) {
  {
    Table t = Lines({{"3000", 30}, {"1000", 10}});
    t.IndexOn("trnacc", "TRNACC");
    t.IndexOn("STR(trnamt,11,2)", "TRNAMT");
  }
  // The first index named controls the order, and SetOrder counts them from 1. The one not in
  // control must still be kept up to date, which switching to it checks.
  Table t = Table::Open(dir(), "TRN001", {"TRNACC", "TRNAMT"});
  t.AppendBlank();
  t.SetStr("TRNACC", "2000");
  t.SetMoney("TRNAMT", Money::FromCents(5));
  EXPECT_EQ(Accounts(t), (std::vector<std::string>{"1000", "2000", "3000"}));
  t.SetOrder(2);
  EXPECT_EQ(Accounts(t), (std::vector<std::string>{"2000", "1000", "3000"}));

  t.SetOrder(1);
  ASSERT_TRUE(t.Seek("1000"));
  t.SetStr("TRNACC", "4000");  // the record moves in the order
  EXPECT_EQ(Accounts(t), (std::vector<std::string>{"2000", "3000", "4000"}));
  EXPECT_FALSE(t.Seek("1000"));

  ASSERT_TRUE(t.Seek("3000"));
  t.Delete();
  EXPECT_EQ(Accounts(t), (std::vector<std::string>{"2000", "4000"}));
  t.Pack();
  EXPECT_EQ(t.RecCount(), 2u);
  EXPECT_TRUE(t.Seek("4000"));
  EXPECT_EQ(t.RecNo(), 1u);  // renumbered
  t.SetOrder(2);
  EXPECT_EQ(Accounts(t), (std::vector<std::string>{"2000", "4000"}));

  t.Zap();
  EXPECT_TRUE(t.Eof());
  EXPECT_FALSE(t.Seek(""));
  t.AppendBlank();
  t.SetStr("TRNACC", "5000");
  // The amount index still controls after Zap, and its STR keys are padded to 11 characters, so
  // this one begins with a blank. In account order a blank would not match 5000.
  EXPECT_TRUE(t.Seek(" "));
}

TEST_F(TableTest, IndexSkipsFollowChangesMadeThroughAnotherHandle) {
  Table a = Lines({{"1000", 1}, {"3000", 3}});
  a.IndexOn("trnacc", "TRNACC");
  // Both handles are open at once, and b changes records without having the index open. The
  // changes must still reach a's index before it is next walked: 2000 appears in the middle, and
  // the record that was 1000 moves from first to last.
  Table b = Table::Open(dir(), "TRN001");  // no index of its own
  b.AppendBlank();
  b.SetStr("TRNACC", "2000");
  EXPECT_EQ(a.RecCount(), 3u);
  EXPECT_EQ(Accounts(a), (std::vector<std::string>{"1000", "2000", "3000"}));
  b.Goto(1);
  b.SetStr("TRNACC", "9000");
  EXPECT_EQ(Accounts(a), (std::vector<std::string>{"2000", "3000", "9000"}));
}

TEST_F(TableTest, ReplaceForVisitsEachChosenRecordOnceWhateverTheKey) {
  Table t = Lines({{"1000", 1}, {"2000", 2}, {"3000", 3}});
  t.IndexOn("trnacc", "TRNACC");
  // A null condition chooses every record here. 1000 becomes 6000 and moves behind 3000; a walk
  // along the changing index would meet it again and raise it a second time.
  int n = t.ReplaceFor(nullptr, [](Table& r) {
    // Moves every record to the end of the order.
    std::string acc = r.Str("TRNACC");
    acc[0] = static_cast<char>(acc[0] + 5);
    r.SetStr("TRNACC", acc);
  });
  EXPECT_EQ(n, 3);
  EXPECT_EQ(Accounts(t), (std::vector<std::string>{"6000", "7000", "8000"}));
  n = t.ReplaceFor([](const Table& r) { return r.Cents("TRNAMT") > Money::FromCents(1); },
                   [](Table& r) { r.SetMoney("TRNAMT", Money()); });
  EXPECT_EQ(n, 2);
  EXPECT_EQ(t.Sum("TRNAMT"), Money::FromCents(1));
}

TEST_F(TableTest, CopyToWritesVisibleMatchingRecordsInControllingOrder) {
  Table t = Lines({{"3000", 3}, {"1000", 1}, {"2000", 2}, {"1500", 15}});
  t.Goto(4);
  t.Delete();
  t.IndexOn("trnacc", "TEMP");
  int n = t.CopyTo(dir(), "temp",
                   [](const Table& r) { return r.Cents("TRNAMT") < Money::FromCents(3); });
  EXPECT_EQ(n, 2);
  Table copy = Table::Open(dir(), "TEMP");
  EXPECT_EQ(copy.RecCount(), 2u);
  EXPECT_EQ(copy.fields().size(), 10u);
  EXPECT_EQ(Accounts(copy), (std::vector<std::string>{"1000", "2000"}));
  EXPECT_THROW(t.CopyTo(dir(), "TRN001"), KavError);

  Table empty = Table::CreateFrom(dir(), "TEMP1", t, false);
  EXPECT_EQ(empty.RecCount(), 0u);
  Table full = Table::CreateFrom(dir(), "TEMP2", t, true);
  // 3000 is the first record of the source but comes last here, as the index order is followed;
  // the deleted 1500 is left out.
  EXPECT_EQ(Accounts(full), (std::vector<std::string>{"1000", "2000", "3000"}));
}

TEST_F(TableTest, AppendFromMatchesFieldsByName) {
  Table src = Table::Create(dir(), "BUDPXB",
                            {{"EXTRA", FieldType::kChar, 3, 0},
                             {"ACCBAL", FieldType::kNumeric, 14, 3},
                             {"ACCNUMBER", FieldType::kChar, 10, 0}});
  for (int i = 0; i < 3; ++i) {
    src.AppendBlank();
    src.SetStr("ACCNUMBER", "100" + std::to_string(i) + "00  XX");
    src.SetNum("ACCBAL", 1.005 * (i + 1));
  }
  Table acc = Table::Create(dir(), "ACC001",
                            {{"ACCNUMBER", FieldType::kChar, 8, 0},
                             {"ACCTYPE", FieldType::kChar, 1, 0},
                             {"ACCBAL", FieldType::kNumeric, 11, 2}});
  // EXTRA has no counterpart and is dropped, and ACCTYPE, absent from the source, stays blank; the
  // different field order does not matter.
  int n = acc.AppendFrom(src, [](const Table& r) { return r.RecNo() != 2; });
  EXPECT_EQ(n, 2);
  acc.GoTop();
  EXPECT_EQ(acc.Str("ACCNUMBER"), "100000  ");
  EXPECT_EQ(acc.Str("ACCTYPE"), " ");
  EXPECT_EQ(acc.Cents("ACCBAL"), Money::FromCents(101));  // 1.005 rounded to cents
  acc.Skip();
  EXPECT_EQ(acc.Str("ACCNUMBER"), "100200  ");

  // A value too wide for the receiving field refuses the whole append.
  src.Goto(3);
  src.SetNum("ACCBAL", 1234567890.5);
  // 1234567890.50 needs 13 characters and the field has 11. Records 1 and 2 would fit, yet the
  // count must stay at 2, so nothing of a failed append may remain.
  EXPECT_THROW(acc.AppendFrom(src), KavError);
  EXPECT_EQ(acc.RecCount(), 2u);
}

TEST_F(TableTest, SumIsExactOverVisibleRecords) {
  std::vector<std::pair<std::string, int64_t>> lines;
  for (int i = 0; i < 10; ++i) lines.push_back({"1000", 10});  // ten times 0.10
  lines.push_back({"2000", 999});
  Table t = Lines(lines);
  // Ten times 10 cents plus 999 is 1099. Adding 0.10 as a double ten times would not give exactly
  // 1.
  EXPECT_EQ(t.Sum("TRNAMT"), Money::FromCents(1099));
  EXPECT_EQ(
      t.Sum("TRNAMT", [](const Table& r) { return r.Str("TRNACC").compare(0, 4, "1000") == 0; }),
      Money::FromCents(100));
  t.Goto(11);
  t.Delete();
  t.Goto(3);
  EXPECT_EQ(t.Sum("TRNAMT"), Money::FromCents(100));
  EXPECT_EQ(t.RecNo(), 3u);  // the position is kept
}

TEST_F(TableTest, ValueThatDoesNotFitIsRefusedBeforeAnythingIsWritten) {
  Table t = Lines({{"1000", 100}});
  t.GoTop();
  // 1000000000.00 takes 13 characters, more than the 11 of the field. A number is refused rather
  // than cut, since cutting would make it a different amount.
  EXPECT_THROW(t.SetMoney("TRNAMT", Money::FromCents(100'000'000'000)), KavError);
  EXPECT_THROW(t.SetInt("TRNBATCHID", 123456), KavError);
  EXPECT_THROW(t.SetNum("TRNAMT", std::nan("")), KavError);
  EXPECT_EQ(t.Cents("TRNAMT"), Money::FromCents(100));
  t.SetMoney("TRNAMT", Money::FromCents(-99'999'999));  // "-999999.99" fits in 11
  EXPECT_EQ(t.Cents("TRNAMT"), Money::FromCents(-99'999'999));
  t.SetStr("TRNREF", "ABCDEFGHIJ");  // text is cut to the field
  EXPECT_EQ(t.Str("TRNREF"), "ABCDEF");
}

TEST_F(TableTest, UnknownFieldsAndTypeMismatchesAreErrorsNamingTheFile) {
  Table t = Lines({{"1000", 1}});
  try {
    t.Str("TRNXYZ");
    FAIL();
  } catch (const KavError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kDatabase);
    EXPECT_STREQ(e.what(), "Database error: TRN001.DBF: field TRNXYZ does not exist");
  }
  EXPECT_THROW(t.Cents("TRNACC"), KavError);
  EXPECT_THROW(t.SetStr("TRNAMT", "1"), KavError);
  EXPECT_THROW(t.IndexOn("trnacc+trnamt", "TEMP"), KavError);
  EXPECT_THROW(Table::Open(dir(), "NOSUCH"), KavError);
  EXPECT_FALSE(dir().Exists("NOSUCH", ".DBF"));  // never created behind the user's back
}

TEST_F(TableTest, ChangesAtEndOfFileChangeNothing) {
  Table t = Lines({{"1000", 1}});
  t.Skip();
  ASSERT_TRUE(t.Eof());
  // No record is current here, so the setters and Delete return without an error and without
  // touching the last record or adding one.
  t.SetStr("TRNACC", "9999");
  t.SetMoney("TRNAMT", Money::FromCents(5));
  t.Delete();
  EXPECT_EQ(t.RecCount(), 1u);
  t.GoTop();
  EXPECT_EQ(t.Str("TRNACC").substr(0, 4), "1000");
  EXPECT_FALSE(t.IsDeleted());
}

TEST_F(TableTest, FlushPutsChangesOnDiskForOtherReaders) {
  Table t = Lines({{"1000", 1}});
  t.GoTop();
  t.SetStr("TRNNARR1", "FLUSHED");
  t.Flush();
  // The table is still open while the file is read, so the text cannot owe its presence to the
  // write at close.
  EXPECT_NE(ReadFile("TRN001.DBF").find("FLUSHED"), std::string::npos);
  t.SetStr("TRNNARR1", "AGAIN");
  FlushAllTables();
  EXPECT_NE(ReadFile("TRN001.DBF").find("AGAIN"), std::string::npos);
}

TEST_F(TableTest, LayoutsThatCannotBeWrittenAreRefused) {
  // In turn: no fields, no width, a name of twelve characters, a hyphen in a name, the same name
  // in another case, a number too wide, and two decimals in a width of three, which leaves no room
  // for a digit before the point.
  const std::vector<Layout> bad = {
      {},
      {{"A", FieldType::kChar, 0, 0}},
      {{"TOOLONGNAME1", FieldType::kChar, 1, 0}},
      {{"A-B", FieldType::kChar, 1, 0}},
      {{"A", FieldType::kChar, 1, 0}, {"a", FieldType::kChar, 1, 0}},
      {{"N", FieldType::kNumeric, 21, 0}},
      {{"N", FieldType::kNumeric, 3, 2}},
  };
  for (const Layout& l : bad) {
    EXPECT_THROW(Table::Create(dir(), "BAD", l), KavError) << (l.empty() ? "" : l[0].name);
  }
}

}  // namespace
}  // namespace kav
