// Tables written here open in an independent DBF reader (python3-dbf) with
// the same fields and values, and tables that reader writes open here.
// Skipped when python3 or its dbf module is not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/storage/dbf_table.h"
#include "table_fixture.h"

namespace kav {
namespace {

using testing::TempDirTest;

// A python interpreter that has the dbf module, or "".
std::string Python() {
  // The fixed path is tried first, then whatever python3 the PATH gives.
  for (const char* p : {"/usr/bin/python3", "python3"}) {
    // Importing dbf is the real check, since an interpreter without the module would only fail
    // later, inside a test. The output is thrown away; the exit status decides.
    std::string probe = std::string(p) + " -c 'import dbf' >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return p;
  }
  return "";
}

// Tables and scripts share one directory: RunPython changes to root() first, so a script names the
// table files without a path.
class InteropTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    python_ = Python();
    // A skip raised in SetUp keeps the test body from running, so no script is started with an
    // empty python_.
    if (python_.empty()) GTEST_SKIP() << "python3 with the dbf module is not installed";
  }

  // Runs a python script in the data directory; returns what it printed.
  std::string RunPython(const std::string& script) {
    WriteFile("script.py", script);
    // Standard error joins the output, so a Python traceback lands in the text shown when the exit
    // status is not zero.
    std::string command = "cd '" + root().string() + "' && " + python_ + " script.py 2>&1";
    std::FILE* out = ::popen(command.c_str(), "r");
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) text.append(buf, n);
    // An uncaught Python exception gives a nonzero status, which fails the test even where the
    // caller ignores the returned text.
    EXPECT_EQ(::pclose(out), 0) << text;
    return text;
  }

  std::string python_;
};

TEST_F(InteropTest, TablesWrittenHereReadTheSameInPythonDbf) {
  {
    Table t = Table::Create(dir(), "TRN001", testing::TransactionLayout());
    t.AppendBlank();
    t.SetStr("TRNLEDGER", "GL");
    t.SetInt("TRNBATCHID", 42);
    t.SetStr("TRNTYPE", "J");
    t.SetDate("TRNDATE", Date::FromYmd(1987, 3, 5));
    t.SetStr("TRNREF", "000123");
    t.SetInt("TRNBANK", 3);
    t.SetStr("TRNNARR1", "Caf\x82 supplies");  // code page 437: e acute
    t.SetStr("TRNACC", "10001001");
    t.SetMoney("TRNAMT", Money::FromCents(-123456));
    t.AppendBlank();
    // The fields not set in this record stay blank: Python shows a blank number or date as None,
    // blank text as an empty string.
    t.SetStr("TRNACC", "20000000");
    t.SetMoney("TRNAMT", Money::FromCents(5));
    // The record is only marked: the reader still lists it, and the script adds "deleted" to its
    // line.
    t.Delete();
    Table b = Table::Create(
        dir(), "BAT001",
        {{"BATID", FieldType::kNumeric, 4, 0}, {"BATPOST", FieldType::kLogical, 1, 0}});
    b.AppendBlank();
    b.SetInt("BATID", 9999);
    b.SetBool("BATPOST", true);
  }
  std::string out = RunPython(R"(
import dbf
for name in ('TRN001.DBF', 'BAT001.DBF'):
    t = dbf.Table(name)
    t.open(dbf.READ_ONLY)
    print(';'.join(s.upper() for s in t.structure()))
    for r in t:
        values = []
        for v in r:
            values.append(v.rstrip() if isinstance(v, str) else str(v))
        print('|'.join(values) + ('|deleted' if dbf.is_deleted(r) else ''))
    t.close()
)");
  // The byte 0x82 comes out as the UTF-8 pair C3 A9, and -123456 cents as -1234.56. The empty
  // place before 10001001 is TRNNARR2, which was not set.
  EXPECT_EQ(out,
            "TRNLEDGER C(2);TRNBATCHID N(5,0);TRNTYPE C(1);TRNDATE D;TRNREF C(6);TRNBANK N(2,0);"
            "TRNNARR1 C(25);TRNNARR2 C(20);TRNACC C(8);TRNAMT N(11,2)\n"
            "GL|42|J|1987-03-05|000123|3|Caf\xC3\xA9 supplies||10001001|-1234.56\n"
            "|None||None||None|||20000000|0.05|deleted\n"
            "BATID N(4,0);BATPOST L\n"
            "9999|True\n");
}

TEST_F(InteropTest, TablesWrittenByPythonDbfReadHere) {
  RunPython(R"(
import dbf, datetime
t = dbf.Table('acc001.dbf', 'ACCNUMBER C(8); ACCDESCRIP C(25); ACCBAL N(11,2); SYSFIRSTPD D; BATPOST L; BATID N(4,0)',
              dbf_type='db3', codepage='cp437')
t.open(dbf.READ_WRITE)
t.append(('10000000', 'Caf\u00e9 bank', -1234.56, datetime.date(1987, 12, 31), True, 12))
t.append(('20000000', 'Deleted row', 1.0, None, False, 0))
t.append(('30000000', 'Last', 0.05, datetime.date(2026, 1, 15), False, -999))
dbf.delete(t[1])
t.close()
)");
  // The script named its file in lower case, so Open must also find it under the upper case name.
  Table t = Table::Open(dir(), "ACC001");
  const Layout expected = {
      {"ACCNUMBER", FieldType::kChar, 8, 0},  {"ACCDESCRIP", FieldType::kChar, 25, 0},
      {"ACCBAL", FieldType::kNumeric, 11, 2}, {"SYSFIRSTPD", FieldType::kDate, 8, 0},
      {"BATPOST", FieldType::kLogical, 1, 0}, {"BATID", FieldType::kNumeric, 4, 0}};
  // Stops the test on a mismatch, because the loop below indexes t.fields() up to the expected
  // size.
  ASSERT_EQ(t.fields().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(t.fields()[i].name, expected[i].name);
    EXPECT_EQ(t.fields()[i].type, expected[i].type);
    EXPECT_EQ(t.fields()[i].width, expected[i].width);
    EXPECT_EQ(t.fields()[i].decimals, expected[i].decimals);
  }
  EXPECT_TRUE(t.Problems().empty());
  // The deleted row is counted too, though Skip passes over it below.
  EXPECT_EQ(t.RecCount(), 3u);
  t.GoTop();
  EXPECT_EQ(t.Str("ACCNUMBER"), "10000000");
  // The text is nine bytes long, so cutting there leaves out the padding of the 25-wide field.
  EXPECT_EQ(t.Str("ACCDESCRIP").substr(0, 9), "Caf\x82 bank");
  EXPECT_EQ(t.Cents("ACCBAL"), Money::FromCents(-123456));
  EXPECT_EQ(t.DateOf("SYSFIRSTPD"), Date::FromYmd(1987, 12, 31));
  EXPECT_TRUE(t.Bool("BATPOST"));
  EXPECT_EQ(t.Int("BATID"), 12);
  t.Skip();  // the deleted second row is hidden
  EXPECT_EQ(t.RecNo(), 3u);
  EXPECT_EQ(t.Cents("ACCBAL"), Money::FromCents(5));
  EXPECT_EQ(t.Int("BATID"), -999);
  // And a change made here reads back in python.
  t.SetMoney("ACCBAL", Money::FromCents(-99));
  // The table is still open here, so the change has to be in the file before Python reads it.
  // Record 3 is t[2] there, counted from zero.
  t.Flush();
  EXPECT_EQ(RunPython("import dbf\nt = dbf.Table('acc001.dbf')\nt.open(dbf.READ_ONLY)\n"
                      "print(t[2].accbal)\n"),
            "-0.99\n");
}

}  // namespace
}  // namespace kav
