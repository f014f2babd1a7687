// The new-ledger dialogue on a freshly laid-down data directory: the
// calendar for each set of answers, Esc at each question, the tables and the
// system record it leaves, the abandoned creation and the budget import from
// an interface folder kept in the test's own directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/delivered.h"
#include "ledger/layouts.h"
#include "ledger/system_record.h"
#include "app/new_ledger.h"
#include "platform/storage/dbf_table.h"
#include "shell/password_hash.h"
#include "shell/session_fixture.h"
#include "support/screen_change.h"
#include "support/write_sweep.h"

namespace kav {
namespace {

Date Ymd(int y, int m, int d) { return Date::FromYmd(y, m, d); }

class NewLedgerTest : public ::testing::Test {
 protected:
  NewLedgerTest() {
    const LayDownResult laid = LayDownDataDirectory(fx_.dir());
    EXPECT_TRUE(laid.ok) << laid.message;
  }

  Session& s() { return fx_.s(); }

  // Runs the dialogue; the fixture keeps the interface folder "ZEPH" in the
  // test's directory.
  void Run(std::string_view keys) {
    fx_.Keys(keys);
    NEWPROJ(s());
  }

  bool HasLedger() {
    Table system = Table::Open(s().dir, s().files.SYSFILE);
    return LocateSystemRecord(system, s().PROJID);
  }
  SystemRecord System() {
    Table system = Table::Open(s().dir, s().files.SYSFILE);
    EXPECT_TRUE(LocateSystemRecord(system, s().PROJID));
    return SystemRecord::Read(system);
  }

  // Every visible record of a table as "field1|field2|..." of the named fields.
  std::vector<std::string> Rows(const std::string& table, std::vector<std::string> fields,
                                std::vector<std::string> index = {}) {
    Table t = Table::Open(s().dir, table, index);
    std::vector<std::string> rows;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      std::string row;
      for (const std::string& f : fields) {
        if (!row.empty()) row += "|";
        const int i = t.FieldIndex(f);
        row += t.fields()[i].type == FieldType::kNumeric ? ToString(t.Cents(f)) : t.Str(f);
      }
      rows.push_back(row);
    }
    return rows;
  }

  SessionFixture fx_;
};

constexpr std::string_view kStart = "N{Enter}boss{Enter}My Film{Enter}";

struct CalendarCase {
  const char* name;
  std::string calendar_keys;  // period type ... first end date
  std::string PERTYPE;
  int PERSIZE;
  Date FIRSTDATE;
  Date SYSLPDATE;
};

class NewLedgerCalendarTest : public NewLedgerTest,
                              public ::testing::WithParamInterface<CalendarCase> {};

TEST_P(NewLedgerCalendarTest, AnswersGiveTheCalendar) {
  const CalendarCase& c = GetParam();
  Run(std::string(kStart) + c.calendar_keys + "12{Enter}");
  const SystemRecord rec = System();
  EXPECT_EQ(rec.SYSPERTYPE, c.PERTYPE);
  EXPECT_EQ(rec.SYSPERSIZE, c.PERSIZE);
  EXPECT_EQ(rec.SYSFIRSTPD, c.FIRSTDATE);
  EXPECT_EQ(rec.SYSLPDATE, c.SYSLPDATE);
  EXPECT_EQ(rec.SYSUPDATE, c.FIRSTDATE - 1);
  EXPECT_EQ(rec.SYSMAXPER, 12);
  EXPECT_EQ(s().cal.FIRSTDATE, c.FIRSTDATE);
  EXPECT_EQ(s().cal.PERSIZE, c.PERSIZE);
  EXPECT_EQ(s().cal.PERTYPE, c.PERTYPE);
  EXPECT_EQ(s().cal.MAXPERIODS, 12);
}

INSTANTIATE_TEST_SUITE_P(
    ResultsByAnswers, NewLedgerCalendarTest,
    ::testing::Values(CalendarCase{"Weekly", "W{Enter}110187{Enter}", "W", 7, Ymd(1987, 1, 5),
                                   Ymd(1987, 1, 11)},
                      CalendarCase{"Fortnightly", "F{Enter}140287{Enter}", "F", 14, Ymd(1987, 2, 1),
                                   Ymd(1987, 2, 14)},
                      CalendarCase{"FourWeekMonths", "M{Enter}Y{Enter}280287{Enter}", "M", 28,
                                   Ymd(1987, 2, 1), Ymd(1987, 2, 28)},
                      CalendarCase{"MonthEnd", "M{Enter}N{Enter}Y{Enter}311287{Enter}", "M", 0,
                                   Ymd(1987, 12, 1), Ymd(1987, 12, 31)},
                      // December rolls into January before the day is subtracted.
                      CalendarCase{"MonthEndFromMidMonth", "M{Enter}N{Enter}Y{Enter}101287{Enter}",
                                   "M", 0, Ymd(1987, 12, 1), Ymd(1987, 12, 31)},
                      CalendarCase{"FixedDayCappedAt28", "M{Enter}N{Enter}N{Enter}300188{Enter}",
                                   "M", -1, Ymd(1987, 12, 29), Ymd(1988, 1, 28)},
                      CalendarCase{"FixedDay", "M{Enter}N{Enter}N{Enter}150188{Enter}", "M", -1,
                                   Ymd(1987, 12, 16), Ymd(1988, 1, 15)},
                      // The day after 28 February is 1 March: periods end on month ends.
                      CalendarCase{"FixedDayEndOfFebruary", "M{Enter}N{Enter}N{Enter}280287{Enter}",
                                   "M", -1, Ymd(1987, 2, 1), Ymd(1987, 2, 28)},
                      // Esc at the period type: asked again until answered.
                      CalendarCase{"EscAtPeriodType", "{Esc}{Esc}F{Enter}140287{Enter}", "F",
                                   14, Ymd(1987, 2, 1), Ymd(1987, 2, 14)},
                      // Esc at both month questions: fixed-day months.
                      CalendarCase{"EscAtMonthQuestions", "M{Enter}{Esc}{Esc}150188{Enter}", "M",
                                   -1, Ymd(1987, 12, 16), Ymd(1988, 1, 15)},
                      // Refused answers are read again.
                      CalendarCase{"RefusedAnswers", "X{Enter}W{Enter}110187{Enter}", "W", 7,
                                   Ymd(1987, 1, 5), Ymd(1987, 1, 11)}),
    [](const ::testing::TestParamInfo<CalendarCase>& info) { return info.param.name; });

TEST_F(NewLedgerTest, CreatesEveryTableTheSystemRecordAndTheManagerPassword) {
  Run(std::string(kStart) + "M{Enter}N{Enter}Y{Enter}311287{Enter}12{Enter}");
  for (const LedgerTable& t : LedgerTables()) {
    const std::string& name = s().files.ByCode(t.code);
    const bool expected = !t.template_name.empty() && t.country.empty();
    EXPECT_EQ(s().dir.Exists(name, ".DBF"), expected) << name;
    if (expected && !t.index_key.empty()) {
      EXPECT_TRUE(s().dir.Exists(name, ".IDX")) << name;
    }
  }
  // Balances, never reset, have room for years of a big turnover.
  for (const auto& [table, field] : {std::pair{s().files.ACCFILE, "ACCBAL"},
                                     {s().files.BUDFILE, "ACCBAL"}, {s().files.ABLFILE, "ABLV"}}) {
    Table t = Table::Open(s().dir, table);
    const FieldDef& f = t.fields()[static_cast<size_t>(t.FieldIndex(field))];
    EXPECT_EQ(f.width, 15) << table;
    EXPECT_EQ(f.decimals, 2) << table;
  }
  EXPECT_EQ(Rows(s().files.PSLFILE, {"PSLCODE"}).size(), Rows("PSLTMPLT", {"PSLCODE"}).size());
  EXPECT_TRUE(Rows(s().files.PASFILE, {"PASSWORD"}).empty());

  const SystemRecord rec = System();
  EXPECT_EQ(rec.SYSID, 1);
  EXPECT_EQ(rec.SYSTITLE.substr(0, 8), "My Film ");
  EXPECT_EQ(rec.SYSUNPOST, 0);
  EXPECT_EQ(rec.SYSLBATID, 0);
  EXPECT_EQ(rec.SYSBUDGET, Money());
  EXPECT_TRUE(PasswordMatches(rec.SYSMANPW, "BOSS"));
  EXPECT_EQ(rec.SYSMANPW.find("BOSS"), std::string::npos);
  EXPECT_EQ(rec.SYSUPDATE, Ymd(1987, 11, 30));
  EXPECT_EQ(s().TITLE, "My Film");
  EXPECT_EQ(s().SCNID, "PNC");
}

TEST_F(NewLedgerTest, TheScreensOfTheDialogue) {
  fx_.Keys("N{Enter}");
  EXPECT_THROW(NEWPROJ(s()), ScriptExhausted);
  EXPECT_EQ(fx_.Text(3, 35, 10), "NEW LEDGER");
  EXPECT_EQ(fx_.Text(8, 2, 39), "Please enter the new Managers password ");

  fx_.Keys("N{Enter}secret");
  EXPECT_THROW(NEWPROJ(s()), ScriptExhausted);
  EXPECT_EQ(fx_.Text(8, 43, 8), std::string(8, ' ')) << "the password is not echoed";

  fx_.Keys("N{Enter}secret{Enter}");
  EXPECT_THROW(NEWPROJ(s()), ScriptExhausted);
  EXPECT_EQ(fx_.Text(10, 3, 23), "Enter new Ledger Title ");

  fx_.Keys(std::string(kStart) + "M{Enter}N{Enter}");
  EXPECT_THROW(NEWPROJ(s()), ScriptExhausted);
  EXPECT_EQ(fx_.Text(3, 21, 38), "NEW LEDGER: LEDGER END-OF-PERIOD DATES");
  EXPECT_EQ(fx_.Text(8, 20, 20), "Period type (W/F/M):");
  EXPECT_EQ(fx_.Text(9, 8, 32), "Do you want 13 * 4 week months: ");
  EXPECT_EQ(fx_.Text(10, 6, 34), "Do you want the end of the month: ");
  EXPECT_FALSE(HasLedger()) << "stopped half-way: no ledger";

  fx_.Keys(std::string(kStart) + "W{Enter}");
  EXPECT_THROW(NEWPROJ(s()), ScriptExhausted);
  EXPECT_EQ(fx_.Text(11, 15, 25), "First End-of-period Date:");
  EXPECT_EQ(fx_.Text(11, 41, 8), "15/01/26") << "starts from the session date";
  EXPECT_EQ(fx_.Text(11, 50, 8), "DD/MM/YY");

  fx_.Keys(std::string(kStart) + "W{Enter}110187{Enter}");
  EXPECT_THROW(NEWPROJ(s()), ScriptExhausted);
  EXPECT_EQ(fx_.Text(12, 11, 29), "Number of Accounting periods:");
}

TEST_F(NewLedgerTest, InvalidDatesAndPeriodCountsAreReadAgain) {
  fx_.Keys(std::string(kStart) + "W{Enter}310287{Enter}");
  EXPECT_THROW(NEWPROJ(s()), ScriptExhausted);
  EXPECT_EQ(fx_.Text(23, 0, 11), "Invalid Day");

  fx_.Keys(std::string(kStart) + "W{Enter}110187{Enter}100{Enter}");
  EXPECT_THROW(NEWPROJ(s()), ScriptExhausted);
  EXPECT_EQ(fx_.Text(23, 0, 8), "RANGE is");

  Run(std::string(kStart) + "W{Enter}311387{Enter}110187{Enter}0{Enter}99{Enter}");
  EXPECT_EQ(System().SYSMAXPER, 99);
  EXPECT_EQ(System().SYSFIRSTPD, Ymd(1987, 1, 5));
}

TEST_F(NewLedgerTest, EscAtEveryQuestion) {
  // Esc: no import; the password is asked until it is not blank; a blank
  // title; the period type asked again; the session date; the number of
  // periods asked again.
  Run("{Esc}{Esc}{Enter}{Esc}boss{Enter}{Esc}{Esc}W{Enter}{Esc}{Esc}12{Enter}");
  const SystemRecord rec = System();
  EXPECT_TRUE(PasswordMatches(rec.SYSMANPW, "BOSS"));
  EXPECT_EQ(rec.SYSTITLE, std::string(40, ' '));
  EXPECT_EQ(rec.SYSPERTYPE, "W");
  EXPECT_EQ(rec.SYSPERSIZE, 7);
  EXPECT_EQ(rec.SYSMAXPER, 12);
  // Weeks ending on the session date, 15 January 2026.
  EXPECT_EQ(rec.SYSFIRSTPD, Ymd(2026, 1, 9));
  EXPECT_EQ(rec.SYSLPDATE, Ymd(2026, 1, 15));
}

TEST_F(NewLedgerTest, EscDoesNotSkipTheCalendarQuestions) {
  // Without a period type or with 0 periods every date would lie outside the
  // calendar and nothing could ever be posted: the entry stays open.
  struct Case {
    const char* question;
    std::string keys;
    int row;
  };
  for (const Case& c : {Case{"period type", "{Esc}", 8},
                        Case{"number of periods", "W{Enter}110187{Enter}{Esc}", 12}}) {
    fx_.Keys(std::string(kStart) + c.keys + "{Esc}");
    EXPECT_THROW(NEWPROJ(s()), ScriptExhausted) << c.question;
    EXPECT_EQ(s().screen.cursor_row(), c.row) << c.question;
    EXPECT_EQ(s().screen.cursor_col(), 41) << c.question;
    EXPECT_FALSE(HasLedger()) << c.question;
  }
}

TEST_F(NewLedgerTest, BothDateStylesGiveTheSameCalendar) {
  s().BRIT = false;
  s().date_style = DateStyle::kMonthDay;
  s().TASKDATE = "01/15/26";
  fx_.Keys(std::string(kStart) + "M{Enter}N{Enter}N{Enter}");
  EXPECT_THROW(NEWPROJ(s()), ScriptExhausted);
  EXPECT_EQ(fx_.Text(11, 50, 8), "MM/DD/YY");
  Run(std::string(kStart) + "M{Enter}N{Enter}N{Enter}013088{Enter}12{Enter}");
  EXPECT_EQ(System().SYSFIRSTPD, Ymd(1987, 12, 29));
  EXPECT_EQ(System().SYSLPDATE, Ymd(1988, 1, 28));
}

TEST_F(NewLedgerTest, MissingInterfaceCreatesNothing) {
  // The reason stays on the message line until a key is pressed.
  fx_.Keys("Y{Enter}");
  EXPECT_THROW(NEWPROJ(s()), ScriptExhausted);
  EXPECT_EQ(fx_.Text(23, 0, 34), "Zentrapol interface does not exist");
  Run("Y{Enter}x");
  EXPECT_FALSE(HasLedger());
  EXPECT_FALSE(s().dir.Exists(s().files.ACCFILE, ".DBF"));
  EXPECT_EQ(fx_.console().pending(), 0u);
}

TEST_F(NewLedgerTest, AFailureInsideTheCommitLeavesNoLedger) {
  // The chart's staging table is broken, so the import cannot run: the
  // change is rolled back and the error shown; the next start asks again.
  fx_.WriteFile("ZEPH/NAM001.PXB", "\"Budgeted Film\",1000.00,\"P1\"\n");
  fx_.WriteFile("ZEPH/BUD001.pxb", "\"20001001\",\"Writers\",\"A\",10.00\n");
  fx_.WriteFile("BUDPXB.DBF", "not a table");
  Run("Y{Enter}boss{Enter}W{Enter}110187{Enter}12{Enter}{Enter}");
  EXPECT_FALSE(HasLedger());
  EXPECT_NE(fx_.Row(23).find("BUDPXB"), std::string::npos) << fx_.Row(23);
}

// ---- Import from the budgeting product ---------------------------------------

class NewLedgerImportTest : public NewLedgerTest {
 protected:
  void WriteInterface(bool levels = true, bool budget = true) {
    fx_.WriteFile("ZEPH/nam001.PXB",
                  "\"Old Title\",1.00,\"P0\"\n\"Feature Film Budget\",125000.50,\"P001\"\n");
    if (levels) {
      fx_.WriteFile("ZEPH/RPL001.PXB",
                    "\"A\",\"Above the line\"\r\n\"B\",\"Below the line\"\r\n\"C,\"broken\r\n");
    }
    if (budget) {
      fx_.WriteFile("ZEPH/Bud001.pxb",
                    "\"2000    \",\"Above the line\",\"A\",5000.00\n"
                    "\"20001001\",\"Writers\",\"A\",3000.00\n"
                    "\"20001002\",\"Director\",\"A\",2000.00\n"
                    "\"20001001\",\"Writers again\",\"A\",99.00\n"
                    "\"3000\",\"Production\",\"B\",7000.00\n"
                    "\"30001001\",\"Crew\",\"B\",abc\n"
                    "\"30001002\",\"Cast \"\"leads\"\", extras\",\"B\",7000.00\n"
                    "\"\",\"No number\",\"B\",1.00\n");
    }
  }
  // The answers after the import question: password, calendar, and a key
  // for the notes when there are any.
  static constexpr std::string_view kAnswers =
      "Y{Enter}boss{Enter}M{Enter}N{Enter}Y{Enter}"
      "311287{Enter}12{Enter}";
};

TEST_F(NewLedgerImportTest, ImportsTitleLevelsBudgetAndChart) {
  WriteInterface();
  Run(std::string(kAnswers) + "{Enter}");
  const SystemRecord rec = System();
  EXPECT_EQ(rec.SYSTITLE.substr(0, 20), "Feature Film Budget ");
  EXPECT_EQ(s().TITLE, "Feature Film Budget");
  EXPECT_EQ(rec.SYSBUDGET, Money::FromCents(1200000)) << "the total of the heading rows";
  EXPECT_EQ(rec.SYSFIRSTPD, Ymd(1987, 12, 1));

  EXPECT_EQ(Rows(s().files.RPLFILE, {"RPLID", "RPLDESCRIP"}),
            (std::vector<std::string>{"A|Above the line" + std::string(16, ' '),
                                      "B|Below the line" + std::string(16, ' ')}));
  const std::vector<std::string> budget =
      Rows(s().files.BUDFILE, {"ACCNUMBER", "ACCTYPE", "ACCBAL"}, {s().files.BUDFILE});
  EXPECT_EQ(budget, (std::vector<std::string>{"200000  |E|5000.00", "20001001|E|3000.00",
                                              "20001002|E|2000.00", "300000  |E|7000.00",
                                              "30001002|E|7000.00"}));
  EXPECT_EQ(Rows(s().files.BUDFILE, {"ACCDESCRIP"}, {s().files.BUDFILE})[1].substr(0, 8),
            "Writers ")
      << "of two rows with one number the first stays";
  EXPECT_EQ(Rows(s().files.BUDFILE, {"ACCDESCRIP"}, {s().files.BUDFILE})[4].substr(0, 21),
            "Cast \"leads\", extras ");
  {
    Table bud = Table::Open(s().dir, s().files.BUDFILE);
    EXPECT_EQ(bud.RecCount(), 5u) << "the duplicates are packed away";
  }
  EXPECT_EQ(Rows(s().files.ACCFILE, {"ACCNUMBER", "ACCBUDACC", "ACCTYPE", "ACCREPLVL", "ACCBAL"},
                 {s().files.ACCFILE}),
            (std::vector<std::string>{"200000  |200000  |E|A|0.00", "20001001|20001001|E|A|0.00",
                                      "20001002|20001002|E|A|0.00", "300000  |300000  |E|B|0.00",
                                      "30001002|30001002|E|B|0.00"}));
  EXPECT_TRUE(Rows(std::string(kBudgetStagingTable), {"ACCNUMBER"}).empty());
  EXPECT_TRUE(Rows(std::string(kNameStagingTable), {"SYSTITLE"}).empty());
}

TEST_F(NewLedgerImportTest, BadLinesAreListedWithTheirLineNumbers) {
  WriteInterface();
  fx_.Keys(kAnswers);
  EXPECT_THROW(NEWPROJ(s()), ScriptExhausted);
  EXPECT_EQ(fx_.Text(3, 21, 38), "NEW LEDGER:  APPENDING FROM ASCII FILE");
  std::string notes;
  for (int r = 13; r <= 19; ++r) notes += fx_.Row(r) + "\n";
  EXPECT_NE(notes.find("\\ZEPH\\RPL001.pxb line 3:"), std::string::npos) << notes;
  EXPECT_NE(notes.find("\\ZEPH\\BUD001.pxb line 6:"), std::string::npos) << notes;
  EXPECT_EQ(notes.find("line 7"), std::string::npos) << notes;
  EXPECT_EQ(fx_.Text(23, 0, 27), "Import finished with the no");
}

TEST_F(NewLedgerImportTest, MissingLevelsAndBudgetFilesAreSaidAndTheRestImported) {
  WriteInterface(/*levels=*/false, /*budget=*/true);
  Run(std::string(kAnswers) + "{Enter}");
  EXPECT_TRUE(Rows(s().files.RPLFILE, {"RPLID"}).empty());
  EXPECT_EQ(Rows(s().files.ACCFILE, {"ACCNUMBER"}).size(), 5u);
  EXPECT_TRUE(HasLedger());
}

TEST_F(NewLedgerImportTest, MissingBudgetFileLeavesAnEmptyChart) {
  WriteInterface(/*levels=*/true, /*budget=*/false);
  fx_.Keys(kAnswers);
  EXPECT_THROW(NEWPROJ(s()), ScriptExhausted);
  std::string notes;
  for (int r = 13; r <= 19; ++r) notes += fx_.Row(r) + "\n";
  EXPECT_NE(notes.find("\\ZEPH\\BUD001.pxb not found"), std::string::npos) << notes;
  EXPECT_TRUE(HasLedger()) << "the notes are shown once the ledger is made";
  EXPECT_TRUE(Rows(s().files.ACCFILE, {"ACCNUMBER"}).empty());
  EXPECT_EQ(Rows(s().files.RPLFILE, {"RPLID"}).size(), 2u);
}

// Every write of the dialogue failing in turn, over the tables an earlier
// run left when it stopped at the calendar: each failure leaves no ledger and
// the files as they were, or the whole ledger with its import.
TEST_F(NewLedgerImportTest, EveryWriteOfTheDialogueLeavesTheWholeLedgerOrNone) {
  WriteInterface();
  fx_.Keys("Y{Enter}boss{Enter}");
  EXPECT_THROW(NEWPROJ(s()), ScriptExhausted);

  testing::WriteSweep sweep;
  sweep.root = fx_.dir();
  // The staging tables are emptied before every use.
  sweep.ignore = [](const std::string& relative) {
    return relative.rfind(kNameStagingTable, 0) == 0 || relative.rfind(kBudgetStagingTable, 0) == 0;
  };
  // The manager's hash has a new salt on every run.
  sweep.settle = [&] {
    Table system = Table::Open(s().dir, s().files.SYSFILE);
    if (LocateSystemRecord(system, s().PROJID)) system.SetStr("SYSMANPW", "hash");
  };
  sweep.max_runs = 20;  // each run hashes a password
  testing::ExpectAllOrNothing(sweep, [&] {
    testing::DiscardUnreadKeys unread(fx_.console());
    // The key after the answers passes the notes or the error shown.
    fx_.Keys(std::string(kAnswers) + "{Enter}");
    NEWPROJ(s());
    return fx_.Message().empty();
  });
  EXPECT_TRUE(HasLedger());
  EXPECT_EQ(Rows(s().files.ACCFILE, {"ACCNUMBER"}).size(), 5u);
}

}  // namespace
}  // namespace kav
