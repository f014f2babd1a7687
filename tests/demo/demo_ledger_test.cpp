// The demo ledger of kav-setup --demo: it opens with its manager password on
// a date inside its open period; its balances, period balances, bank totals
// and cheque maps are what posting and end of period give for its lines;
// every screen finds something to show; --lines sizes the history exactly;
// the bulk history leaves the same tables as posting batch by batch; and a
// refused or failed demo leaves the directory as it was.
#include "demo/demo_ledger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "demo/demo_history.h"
#include "app/startup.h"
#include "ledger/layouts.h"
#include "ledger/account_code.h"
#include "ledger/delivered.h"
#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/headless_console.h"
#include "shell/password_hash.h"
#include "shell/session_fixture.h"
#include "shell/terminate.h"

namespace kav {
namespace {

// The fixture's session and the demo options are both given this day, so dates worked out from it
// agree. The presented-cheque check, for one, draws its line at kToday - 7, which is 15 December
// 2026.
const Date kToday = Date::FromYmd(2026, 12, 22);
constexpr std::string_view kPassword = "DEMO1234";

// One row of TRNFILE or ATNFILE, which are read by the same field names. Amounts are signed: the
// lines of one reference within a batch add up to nought.
struct Line {
  // The BATID of the batch the line belongs to, and so the key to look it up in Batches().
  int batch = 0;
  std::string type, ref, acc;
  int bank = 0;
  Date date;
  Money amt;
};

struct Batch {
  std::string type;
  Date date, posted;
  bool closed = false, is_posted = false;
};

// Every visible record of a table, one text per record, every field as its
// type reads it (but the manager's hash, salted afresh each time).
std::vector<std::string> RecordsOf(Session& s, const std::string& table) {
  std::vector<std::string> out;
  Table t = Table::Open(s.dir, table);
  // Records go out in the order the walk meets them, so comparing two of these lists also compares
  // record order, not just content.
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    std::string rec;
    for (const FieldDef& f : t.fields()) {
      if (f.name == "SYSMANPW") continue;
      switch (f.type) {
        case FieldType::kChar:
          rec += t.Str(f.name);
          break;
        case FieldType::kNumeric:
          rec += ToString(t.Cents(f.name));
          break;
        case FieldType::kDate:
          rec += t.DateOf(f.name).Dtos();
          break;
        case FieldType::kLogical:
          rec += t.Bool(f.name) ? "T" : "F";
          break;
      }
      // The bar keeps neighbouring fields apart. Without it "AB" then "C" would read the same as
      // "A" then "BC", and two different records could compare equal.
      rec += "|";
    }
    out.push_back(rec);
  }
  return out;
}

// Makes a demo ledger in a temporary session directory and reads its tables back. The helpers open
// their table afresh at each call, so they see what is stored at that moment. Most checks rebuild
// a figure from the raw lines and batches and compare it with the stored one, so a test has to
// call Make before it reads ledger tables.
class DemoLedgerTest : public ::testing::Test {
 protected:
  DemoLedgerTest() : fx_(kToday) {}

  // Lays down the directory and makes the demo in it.
  DemoResult Make(int64_t lines = kDemoLines,
                  DemoOptions::History way = DemoOptions::History::kAuto, Date today = kToday) {
    // EXPECT rather than ASSERT, because a googletest ASSERT returns without a value and cannot
    // stand in a function that returns a result.
    EXPECT_TRUE(LayDownDataDirectory(fx_.dir()).ok);
    return MakeAgain(lines, way, today);
  }
  // Skips laying down the directory, so a test can try a folder that was not prepared or one that
  // already holds a ledger. Options not set here keep their defaults.
  DemoResult MakeAgain(int64_t lines = kDemoLines,
                       DemoOptions::History way = DemoOptions::History::kAuto,
                       Date today = kToday) {
    DemoOptions o;
    o.lines = lines;
    o.manager_password = std::string(kPassword);
    o.today = today;
    o.history = way;
    return MakeDemoLedger(DataDir(fx_.dir()), o);
  }

  Session& s() { return fx_.s(); }
  Table Open(const std::string& name) { return Table::Open(s().dir, name); }

  SystemRecord System() {
    Table system = Open(s().files.SYSFILE);
    // Locating moves the table to the system record, and Read then takes the record the table
    // stands on, so the two must stay in this order.
    EXPECT_TRUE(LocateSystemRecord(system, s().PROJID));
    return SystemRecord::Read(system);
  }
  // Builds the calendar from the stored system record rather than from the test's own constants,
  // so period ends are the ones the ledger itself goes by.
  Calendar Cal() {
    const SystemRecord r = System();
    return Calendar(r.SYSFIRSTPD, r.SYSPERSIZE, r.SYSPERTYPE, r.SYSMAXPER);
  }

  std::vector<Line> Lines(const std::string& table) {
    std::vector<Line> lines;
    Table t = Open(table);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      // The values fill Line by position. The type, reference and account are all strings, so
      // reordering those members would still compile and quietly swap them.
      lines.push_back({static_cast<int>(t.Int("TRNBATCHID")), t.Str("TRNTYPE"), t.Str("TRNREF"),
                       t.Str("TRNACC"), static_cast<int>(t.Int("TRNBANK")), t.DateOf("TRNDATE"),
                       t.Cents("TRNAMT")});
    }
    return lines;
  }
  std::map<int, Batch> Batches() {
    std::map<int, Batch> batches;
    Table t = Open(s().files.BATFILE);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      // Filled by position too: the two dates and the two flags would swap without a compile error
      // if Batch were reordered.
      batches[static_cast<int>(t.Int("BATID"))] = {t.Str("BATTYPE"), t.DateOf("BATDATE"),
                                                   t.DateOf("BATDATEPST"), t.Bool("BATCLOSED"),
                                                   t.Bool("BATPOST")};
    }
    return batches;
  }
  // Chart code -> balance.
  std::map<std::string, Money> Balances() {
    std::map<std::string, Money> balances;
    Table t = Open(s().files.ACCFILE);
    // Accounts with a zero balance are kept, so the map has an entry for every code in the chart.
    // Tests that compare it with sums from the lines strip the zeros first.
    for (t.GoTop(); !t.Eof(); t.Skip()) balances[t.Str("ACCNUMBER")] = t.Cents("ACCBAL");
    return balances;
  }
  // What posting the lines of batches posted by `until` gives every chart
  // record, each line rolled up into the records BalanceCodes names.
  std::map<std::string, Money> PostedBalances(Date until) {
    const std::map<int, Batch> batches = Batches();
    std::map<std::string, Money> balances;
    for (const Line& l : Lines(s().files.TRNFILE)) {
      // at() throws when a line names a batch that BATFILE lacks, so an orphan line fails the test
      // instead of counting as unposted.
      const Batch& b = batches.at(l.batch);
      // What counts is the day the batch was posted, not the date on the line, and a batch posted
      // on `until` itself is included. The flag is tested first, so the posting date of an
      // unposted batch plays no part.
      if (!b.is_posted || b.posted > until) continue;
      // A code first met here starts at nought. Lines of 50.00 and -50.00 therefore leave an entry
      // of zero rather than none, which is why callers erase zeros before comparing.
      for (const std::string& code : BalanceCodes(l.acc)) balances[code] += l.amt;
    }
    return balances;
  }

  int64_t Count(const std::string& table) {
    Table t = Open(table);
    int64_t n = 0;
    for (t.GoTop(); !t.Eof(); t.Skip()) ++n;
    return n;
  }

  std::vector<std::string> Records(const std::string& table) { return RecordsOf(s(), table); }

  SessionFixture fx_;
};

TEST_F(DemoLedgerTest, OpensAtTheMainMenuWithItsManagerPassword) {
  ASSERT_TRUE(Make().ok);
  // The whole script is queued before the program starts, since KAV keeps control until it runs
  // out of keys.
  fx_.Keys(" {Enter}" + std::string(kPassword) + "{Enter}");
  // Running out of scripted keys throws, and that is the expected end of this run. The session and
  // the screen stay as they were at that moment, and the checks below read them.
  try {
    KAV(s(), fx_.dir().string());
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(s().SCNID, "TOP");
  EXPECT_EQ(s().ACCESS, std::string(34, 'W'));
  EXPECT_NE(fx_.Row(5).find("\"Harbourside Pictures\""), std::string::npos) << fx_.Row(5);
  // Inside the open period: no warning, full access.
  EXPECT_EQ(fx_.Row(23).find_first_not_of(' '), std::string::npos) << fx_.Row(23);
  EXPECT_FALSE(s().READONLY);
  // Closed periods are numbered from 1 to kDemoClosedPeriods, so the open one is the next number.
  EXPECT_EQ(s().CURPERIOD, kDemoClosedPeriods + 1);
}

TEST_F(DemoLedgerTest, StoresOnlyTheHashOfTheManagerPasswordAndNoUserPasswords) {
  ASSERT_TRUE(Make().ok);
  // The hash is salted afresh each time, so it cannot be compared with a fixed text; the password
  // is checked against it instead.
  EXPECT_TRUE(PasswordMatches(System().SYSMANPW, kPassword));
  // The search goes over the raw bytes of the file, not its fields, so the password would be found
  // wherever in the table it had been written. Binary mode keeps the bytes unaltered.
  std::ifstream file(s().dir.Resolve(s().files.SYSFILE, ".DBF"), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  EXPECT_EQ(bytes.find(kPassword), std::string::npos);

  Table pas = Open(s().files.PASFILE);
  int slots = 0;
  for (pas.GoTop(); !pas.Eof(); pas.Skip(), ++slots) {
    EXPECT_TRUE(IsBlankPassword(pas.Str("PASSWORD")));
  }
  EXPECT_EQ(slots, 10);
}

TEST(DemoPassword, IsEightCapitalsOrDigitsAndNewEachTime) {
  const std::string a = RandomManagerPassword();
  const std::string b = RandomManagerPassword();
  EXPECT_EQ(a.size(), 8u);
  // The allowed set leaves out I, O, 0 and 1, which are easily misread for one another. That makes
  // 24 letters and 8 digits, 32 characters in all.
  EXPECT_EQ(a.find_first_not_of("ABCDEFGHJKLMNPQRSTUVWXYZ23456789"), std::string::npos) << a;
  // Eight places of 32 characters give 2^40 different passwords, so two even draws that match by
  // chance are not a practical concern.
  EXPECT_NE(a, b);
}

// Whatever the day, it lies in the open period after the closed ones: a
// Sunday the 1st, the last day of a year, a leap day.
TEST_F(DemoLedgerTest, TheOpenPeriodHoldsTheDayItIsMadeOn) {
  // 4 January is here as well, because the closed periods before it reach back over the turn of
  // the year.
  for (Date today : {Date::FromYmd(2026, 11, 1), Date::FromYmd(2026, 12, 31),
                     Date::FromYmd(2028, 2, 29), Date::FromYmd(2027, 1, 4)}) {
    SCOPED_TRACE(today.Dtos());
    // Each day needs its own directory: a demo is refused where a ledger already stands.
    SessionFixture day(today);
    ASSERT_TRUE(LayDownDataDirectory(day.dir()).ok);
    DemoOptions o;
    o.lines = 40;
    o.manager_password = "X";
    o.today = today;
    ASSERT_TRUE(MakeDemoLedger(DataDir(day.dir()), o).ok);
    Table system = Table::Open(day.s().dir, day.s().files.SYSFILE);
    ASSERT_TRUE(LocateSystemRecord(system, 1));
    const SystemRecord r = SystemRecord::Read(system);
    const Calendar cal(r.SYSFIRSTPD, r.SYSPERSIZE, r.SYSPERTYPE, r.SYSMAXPER);
    EXPECT_EQ(r.SYSMAXPER, 12);
    EXPECT_EQ(r.SYSFIRSTPD.Day(), 1);
    EXPECT_EQ(WHATPER(cal, today), kDemoClosedPeriods + 1);
    // The books are closed up to the last day of the last closed period, so the day the demo is
    // made on falls after it and is classed as current below.
    EXPECT_EQ(r.SYSUPDATE, PEREND(cal, kDemoClosedPeriods));
    EXPECT_EQ(ClassifyDate(cal, today, r.SYSUPDATE, r.SYSLPDATE).window, DateWindow::kCurrent);
  }
}

TEST_F(DemoLedgerTest, TheTrialBalanceIsZeroAndEveryHeadingHoldsTheSumBeneathIt) {
  ASSERT_TRUE(Make().ok);
  const std::map<std::string, Money> balances = Balances();
  Money trial;
  std::map<std::string, Money> beneath;
  for (const auto& [code, bal] : balances) {
    // Headings and sub-headings repeat the sums of their accounts, so adding them to the trial
    // balance would count the same money again.
    if (IFSHED(code)) continue;
    trial += bal;
    beneath[HEDCOD(code)] += bal;
    // For an account directly under a heading both functions give the same code. Without this test
    // its 100.00 would be added to that heading twice, as 200.00.
    if (SHDCOD(code) != HEDCOD(code)) beneath[SHDCOD(code)] += bal;
  }
  EXPECT_EQ(trial, Money());
  int headings = 0;
  for (const auto& [code, bal] : balances) {
    if (!IFSHED(code)) continue;
    ++headings;
    // A heading with no accounts beneath it gets a fresh zero from the map, so its stored balance
    // must be nought as well.
    EXPECT_EQ(bal, beneath[code]) << code;
  }
  EXPECT_EQ(headings, 20);
  // Something on every kind of account.
  Table chart = Open(s().files.ACCFILE);
  std::set<std::string> types_with_balance;
  for (chart.GoTop(); !chart.Eof(); chart.Skip()) {
    if (!IFSHED(chart.Str("ACCNUMBER")) && !chart.Cents("ACCBAL").IsZero()) {
      types_with_balance.insert(chart.Str("ACCTYPE"));
    }
  }
  EXPECT_EQ(types_with_balance, (std::set<std::string>{"A", "E", "L", "O", "R"}));
}

TEST_F(DemoLedgerTest, BalancesAreWhatPostingItsPostedLinesGives) {
  ASSERT_TRUE(Make().ok);
  std::map<std::string, Money> expected = PostedBalances(kToday);
  std::map<std::string, Money> stored = Balances();
  // The stored side lists every chart record and the expected side just the codes that lines
  // reached. With zeros gone from both, the maps can be compared whole, and a balance missing on
  // either side shows up.
  std::erase_if(stored, [](const auto& kv) { return kv.second.IsZero(); });
  std::erase_if(expected, [](const auto& kv) { return kv.second.IsZero(); });
  EXPECT_EQ(stored, expected);

  // Every reference adds up to zero, in the history and in the open batches.
  for (const std::string& table : {s().files.TRNFILE, s().files.ATNFILE}) {
    // Keyed by batch as well as reference, so that two batches using the same reference cannot
    // cancel out each other's differences.
    std::map<std::pair<int, std::string>, Money> refs;
    for (const Line& l : Lines(table)) refs[{l.batch, l.ref}] += l.amt;
    for (const auto& [ref, total] : refs) EXPECT_EQ(total, Money()) << ref.first << ref.second;
  }
  // Open batches have their lines in ATNFILE, the others in TRNFILE.
  const std::map<int, Batch> batches = Batches();
  for (const Line& l : Lines(s().files.ATNFILE)) EXPECT_FALSE(batches.at(l.batch).closed);
  for (const Line& l : Lines(s().files.TRNFILE)) EXPECT_TRUE(batches.at(l.batch).closed);
  int unposted = 0;
  // Five in all: one open batch of each of the four types, and one that is closed but still
  // waiting to be posted.
  for (const auto& [id, b] : batches) unposted += b.is_posted ? 0 : 1;
  EXPECT_EQ(System().SYSUNPOST, unposted);
  EXPECT_EQ(unposted, 5);
}

TEST_F(DemoLedgerTest, EachClosedPeriodHoldsItsBalancesAndItsProfit) {
  ASSERT_TRUE(Make().ok);
  const Calendar cal = Cal();
  std::map<std::string, std::string> types;
  {
    Table chart = Open(s().files.ACCFILE);
    for (chart.GoTop(); !chart.Eof(); chart.Skip()) {
      types[chart.Str("ACCNUMBER")] = chart.Str("ACCTYPE");
    }
  }
  std::map<int, std::map<std::string, Money>> rows;
  {
    Table abl = Open(s().files.ABLFILE);
    for (abl.GoTop(); !abl.Eof(); abl.Skip()) {
      rows[static_cast<int>(abl.Int("ABLPER"))][abl.Str("ABLACC")] = abl.Cents("ABLV");
    }
  }
  EXPECT_EQ(rows.size(), static_cast<size_t>(kDemoClosedPeriods));
  for (int p = 1; p <= kDemoClosedPeriods; ++p) {
    SCOPED_TRACE(p);
    // The sum runs from the start of the history to the end of period p, so a period's row holds
    // the balance at its close, not the movement within it.
    std::map<std::string, Money> expected = PostedBalances(PEREND(cal, p));
    std::erase_if(expected, [](const auto& kv) { return kv.second.IsZero(); });
    Money profit, sheet;
    for (const auto& [code, bal] : expected) {
      if (IFSHED(code)) continue;
      // Types A and L go to the balance sheet side and the rest to profit. With 300.00 on an A
      // account and -300.00 on an R account, sheet is 300.00 and profit -300.00, which add up to
      // nought as checked below.
      if (types[code] == "A" || types[code] == "L") {
        sheet += bal;
      } else {
        profit += bal;
      }
    }
    // A copy, so erasing the profit row below leaves `rows` alone. A period with no rows gives an
    // empty map, which the next check stops at.
    std::map<std::string, Money> stored = rows[p];
    ASSERT_EQ(stored.count("----P&LA"), 1u);
    EXPECT_EQ(stored["----P&LA"], profit);
    EXPECT_EQ(sheet + profit, Money());
    // The profit row is no chart account, so PostedBalances never yields it and it has to go
    // before the maps are compared. Zeros were erased from the expected side only, so a stored
    // zero row for an account would fail here.
    stored.erase("----P&LA");
    EXPECT_EQ(stored, expected);
  }
}

TEST_F(DemoLedgerTest, BankTotalsAgreeWithTheirReconciliationItems) {
  ASSERT_TRUE(Make().ok);
  const std::map<int, Batch> batches = Batches();
  std::map<int64_t, Money> cheques, deposits;
  int presented = 0, unpresented = 0;
  // Checks one reconciliation table against the posted lines and collects its uncleared amounts
  // per bank in `sums`. Both calls must come before the bank records are compared, since those
  // checks read the filled maps.
  auto add = [&](const std::string& table, std::map<int64_t, Money>& sums, std::string_view kind) {
    Money items;
    int n = 0;
    Table t = Open(table);
    for (t.GoTop(); !t.Eof(); t.Skip(), ++n) {
      items += t.Cents("BRFAMT");
      // The flag is compared with the item's date: on 22 December an item dated the 15th must be
      // presented and one dated the 16th must not.
      const bool cleared = t.Bool("BRFPRESENT");
      // The bank has seen what is a week old.
      EXPECT_EQ(cleared, t.DateOf("BRFDATE") <= kToday - 7) << t.Str("BRFREF");
      (cleared ? presented : unpresented) += 1;
      if (!cleared) sums[t.Int("BRFBANK")] += t.Cents("BRFAMT");
    }
    // One item per posted bank line of its kind.
    Money lines;
    // Lines are counted as well as summed, because a missing pair of items that cancel out would
    // leave the total unchanged.
    int m = 0;
    for (const Line& l : Lines(s().files.TRNFILE)) {
      // Both comparisons must agree, so kind "C" takes cheque lines and kind "D" takes all other
      // lines that name a bank, not just those of type D. A type J line on bank 1 gives false ==
      // false and counts with the deposits.
      if (l.bank > 0 && batches.at(l.batch).is_posted && (l.type == "C") == (kind == "C")) {
        lines += l.amt;
        ++m;
      }
    }
    EXPECT_EQ(n, m) << table;
    EXPECT_EQ(items, lines) << table;
  };
  add(s().files.BRCFILE, cheques, "C");
  add(s().files.BRDFILE, deposits, "D");
  // Direct debits come from the payroll module only.
  EXPECT_EQ(Count(s().files.BRBFILE), 0);
  // Proves that the sample has items on both sides of the seven-day line, so neither case above
  // passes for want of data.
  EXPECT_GT(presented, 0);
  EXPECT_GT(unpresented, 0);

  Table banks = Open(s().files.BNKFILE);
  int n = 0;
  for (banks.GoTop(); !banks.Eof(); banks.Skip(), ++n) {
    const int64_t id = banks.Int("BNKID");
    // A bank with no uncleared items gets zero from the map, so its stored total must be nought
    // too.
    EXPECT_EQ(banks.Cents("BNKUNPCHK"), cheques[id]) << id;
    EXPECT_EQ(banks.Cents("BNKUNPDEP"), deposits[id]) << id;
  }
  EXPECT_EQ(n, 2);
}

TEST_F(DemoLedgerTest, EveryChequeWrittenIsMarkedInItsBook) {
  ASSERT_TRUE(Make().ok);
  std::set<std::pair<int, int>> written;  // bank, number
  const std::map<int, Batch> batches = Batches();
  for (const std::string& table : {s().files.TRNFILE, s().files.ATNFILE}) {
    for (const Line& l : Lines(table)) {
      // A cheque spread over several lines enters the set once. Lines of open batches count too,
      // since a number is marked in its book before the batch is posted. The reference must start
      // with digits, or stoi throws.
      if (l.type == "C" && l.bank > 0) written.insert({l.bank, std::stoi(l.ref)});
    }
  }
  std::set<std::pair<int, int>> marked;
  bool unused_book = false;
  Table books = Open(s().files.CHKFILE);
  for (books.GoTop(); !books.Eof(); books.Skip()) {
    const int bank = static_cast<int>(books.Int("CHKBANK"));
    const int first = static_cast<int>(books.Int("CHKFIRST"));
    const std::string map = books.Str("CHKMAP");
    for (size_t i = 0; i < map.size(); ++i) {
      // The place in the map gives the number: with CHKFIRST 1001, a W at index 4 stands for
      // cheque 1005.
      if (map[i] == 'W') marked.insert({bank, first + static_cast<int>(i)});
    }
    unused_book |= map.find('W') == std::string::npos;
  }
  // Equality works both ways: no cheque lacks its mark, and no number is marked without a cheque.
  EXPECT_EQ(marked, written);
  EXPECT_GT(written.size(), 10u);
  EXPECT_TRUE(unused_book);
}

TEST_F(DemoLedgerTest, EveryScreenFindsSomethingToShow) {
  ASSERT_TRUE(Make().ok);
  const FileNames& f = s().files;
  for (const std::string& table :
       {f.ACCFILE, f.BUDFILE, f.RPLFILE, f.BATFILE, f.TRNFILE, f.ATNFILE, f.BKYFILE, f.BNKFILE,
        f.CHKFILE, f.BRCFILE, f.BRDFILE, f.ABLFILE}) {
    EXPECT_GT(Count(table), 0) << table;
  }
  // Batches of the four kinds posted and open, and one closed waiting.
  std::set<std::string> posted, open;
  int waiting = 0;
  std::map<std::string, int> open_batch;
  for (const auto& [id, b] : Batches()) {
    if (b.is_posted) posted.insert(b.type);
    if (!b.closed) {
      open.insert(b.type);
      open_batch[b.type] = id;
    }
    // Closed batches not yet posted are in neither set above, so they are counted on their own.
    if (b.closed && !b.is_posted) ++waiting;
  }
  const std::set<std::string> kinds{"C", "D", "J", "P"};
  EXPECT_EQ(posted, kinds);
  EXPECT_EQ(open, kinds);
  EXPECT_EQ(waiting, 1);
  // Each batch screen offers its open batch.
  Table keys = Open(f.BKYFILE);
  for (keys.GoTop(); !keys.Eof(); keys.Skip()) {
    const std::string type = keys.Str("BKYTRNTYPE");
    // A type without an open batch would look up as 0 here.
    EXPECT_EQ(keys.Int("BKYBATCHID"), open_batch[type]) << type;
    // Deposit and cheque keys must carry a bank, and keys of the other types must not.
    EXPECT_EQ(keys.Int("BKYBANKID") > 0, type == "D" || type == "C") << type;
  }
  // The budget chart carries every code of the ledger chart, with its text
  // and level, as the chart screens keep it.
  std::map<std::string, std::string> ledger, budget;
  // The same loop fills both maps, and the address of the map decides which table is read.
  for (auto* chart : {&ledger, &budget}) {
    Table t = Open(chart == &ledger ? f.ACCFILE : f.BUDFILE);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      (*chart)[t.Str("ACCNUMBER")] = t.Str("ACCDESCRIP") + t.Str("ACCREPLVL");
    }
  }
  EXPECT_EQ(ledger, budget);
  // The map holds each code once, so a missing or doubled code in the ledger chart would make the
  // sizes differ.
  EXPECT_EQ(ledger.size(), DemoChart().size());
}

// Made in bulk or batch by batch, the ledger's permanent indexes match their
// tables, so the first start rebuilds none.
TEST_F(DemoLedgerTest, LeavesNoIndexToRebuildAtTheFirstStart) {
  for (DemoOptions::History way : {DemoOptions::History::kBulk,
                                   DemoOptions::History::kThroughPosting}) {
    SessionFixture fx(kToday);
    ASSERT_TRUE(LayDownDataDirectory(fx.dir()).ok);
    DemoOptions o;
    o.lines = 3000;
    o.manager_password = std::string(kPassword);
    o.today = kToday;
    o.history = way;
    ASSERT_TRUE(MakeDemoLedger(DataDir(fx.dir()), o).ok);
    for (const LedgerTable& table : LedgerTables()) {
      // A table without an index key has no permanent index that could be out of date.
      if (table.index_key.empty()) continue;
      const std::string& name = fx.s().files.ByCode(table.code);
      // The table is opened together with the index of the same name, and the flag then tells
      // whether that opening had to rebuild it.
      EXPECT_FALSE(Table::Open(fx.s().dir, name, {name}).IndexRebuiltAtOpen())
          << name << (way == DemoOptions::History::kBulk ? " in bulk" : " batch by batch");
    }
  }
}

// --lines N: exactly N lines in the closed periods, whatever N.
TEST_F(DemoLedgerTest, TheHistoryHoldsTheLinesAskedFor) {
  for (int64_t n : {0, 1, 2, 3, 7, 1000}) {
    SCOPED_TRACE(n);
    SessionFixture fx(kToday);
    ASSERT_TRUE(LayDownDataDirectory(fx.dir()).ok);
    DemoOptions o;
    o.lines = n;
    o.manager_password = std::string(kPassword);
    o.today = kToday;
    ASSERT_TRUE(MakeDemoLedger(DataDir(fx.dir()), o).ok);
    Table system = Table::Open(fx.s().dir, fx.s().files.SYSFILE);
    ASSERT_TRUE(LocateSystemRecord(system, 1));
    const Date closed_until = system.DateOf("SYSUPDATE");
    Table history = Table::Open(fx.s().dir, fx.s().files.TRNFILE);
    int64_t in_closed = 0;
    for (history.GoTop(); !history.Eof(); history.Skip()) {
      // Lines dated after the last closed period are not part of the number asked for, so they are
      // left out. A line dated on the closing day itself counts.
      in_closed += history.DateOf("TRNDATE") <= closed_until ? 1 : 0;
    }
    EXPECT_EQ(in_closed, n);
  }
}

// The bulk history and the history posted batch by batch leave every table
// alike, for a history long enough that cheques run into new books.
TEST_F(DemoLedgerTest, TheBulkHistoryLeavesWhatPostingBatchByBatchLeaves) {
  // Long enough to use up the starting cheque books. The book count at the end of the test fails
  // if this is lowered too far, since the comparison would then no longer cover new books.
  constexpr int64_t kLines = 14000;
  ASSERT_TRUE(Make(kLines, DemoOptions::History::kThroughPosting).ok);
  SessionFixture bulk(kToday);
  ASSERT_TRUE(LayDownDataDirectory(bulk.dir()).ok);
  DemoOptions o;
  o.lines = kLines;
  o.manager_password = std::string(kPassword);
  o.today = kToday;
  o.history = DemoOptions::History::kBulk;
  ASSERT_TRUE(MakeDemoLedger(DataDir(bulk.dir()), o).ok);

  const FileNames& f = s().files;
  for (const std::string& table :
       {f.ACCFILE, f.BUDFILE, f.RPLFILE, f.BATFILE, f.TRNFILE, f.ATNFILE, f.BKYFILE, f.BNKFILE,
        f.CHKFILE, f.BRCFILE, f.BRDFILE, f.ABLFILE, f.PASFILE, f.SYSFILE}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(Records(table), RecordsOf(bulk.s(), table));
  }
  // The cheques did run past the books the demo starts with.
  EXPECT_GT(Count(f.CHKFILE), 3);
}

TEST_F(DemoLedgerTest, ItsBalancesHaveTheWideFields) {
  // A ledger without history will do, as the check reads field definitions and not records.
  ASSERT_TRUE(Make(0).ok);
  for (const auto& [table, field] : {std::pair{s().files.ACCFILE, "ACCBAL"},
                                     {s().files.BUDFILE, "ACCBAL"}, {s().files.ABLFILE, "ABLV"}}) {
    Table t = Open(table);
    const FieldDef& f = t.fields()[static_cast<size_t>(t.FieldIndex(field))];
    // In a DBF numeric field the width includes the point and any minus sign. Fifteen with two
    // decimals holds up to 999,999,999,999.99, or one digit less when negative.
    EXPECT_EQ(f.width, 15) << table;
    EXPECT_EQ(f.decimals, 2) << table;
  }
}

TEST_F(DemoLedgerTest, AMillionLinesKeepEveryBalanceInsideItsField) {
  // Amounts shrink as the history grows; a balance past its field would
  // have stopped the demo.
  ASSERT_TRUE(Make(1'000'000).ok);
  const Date closed_until = System().SYSUPDATE;
  Table history = Open(s().files.TRNFILE);
  int64_t in_closed = 0;
  for (history.GoTop(); !history.Eof(); history.Skip()) {
    in_closed += history.DateOf("TRNDATE") <= closed_until ? 1 : 0;
  }
  EXPECT_EQ(in_closed, 1'000'000);
  Money trial;
  for (const auto& [code, bal] : Balances()) {
    if (!IFSHED(code)) trial += bal;
  }
  EXPECT_EQ(trial, Money());
}

TEST_F(DemoLedgerTest, RefusesADirectoryWithALedgerAndLeavesItAsItWas) {
  ASSERT_TRUE(Make(100).ok);
  const std::vector<std::string> before = Records(s().files.TRNFILE);
  // The directory is not laid down again, so the refusal comes from the ledger already in it.
  const DemoResult again = MakeAgain(100);
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.message, "the directory holds a ledger");
  EXPECT_EQ(Records(s().files.TRNFILE), before);
}

TEST_F(DemoLedgerTest, RefusesBadOptionsAndAFolderNotLaidDown) {
  // Has to run before the directory is laid down on the next line; afterwards the same call would
  // succeed.
  EXPECT_FALSE(MakeAgain().ok);  // nothing laid down yet
  ASSERT_TRUE(LayDownDataDirectory(fx_.dir()).ok);
  // The password and date are valid here, so the number of lines alone must cause the refusal. The
  // next call goes just one past the upper limit.
  EXPECT_FALSE(MakeAgain(-1).ok);
  EXPECT_FALSE(MakeAgain(kMaxDemoLines + 1).ok);
  // In turn: empty, eight blanks, lower case, and nine characters where eight is the longest
  // allowed.
  for (const char* pw : {"", "        ", "demo1234", "TOOLONG12"}) {
    DemoOptions o;
    o.manager_password = pw;
    o.today = kToday;
    EXPECT_FALSE(MakeDemoLedger(DataDir(fx_.dir()), o).ok) << pw;
  }
  Table system = Open(s().files.SYSFILE);
  // None of the refused calls may have written a system record; the table itself is there from the
  // laying down.
  EXPECT_FALSE(LocateSystemRecord(system, 1));
}

// A failure half-way (here a template that has gone) leaves the directory
// as kav-setup laid it down: no ledger, no ledger table.
TEST_F(DemoLedgerTest, AFailureHalfWayLeavesNoLedgerBehind) {
  ASSERT_TRUE(LayDownDataDirectory(fx_.dir()).ok);
  // ASSERT makes sure the template was really there to remove; otherwise the failure below might
  // have another cause.
  ASSERT_TRUE(s().dir.Erase("BRFTMPLT", ".DBF"));
  const DemoResult made = MakeAgain();
  EXPECT_FALSE(made.ok);
  EXPECT_NE(made.message.find("BRFTMPLT"), std::string::npos) << made.message;
  // The ledger tables must be gone altogether, whereas the system table belongs to the laid-down
  // directory and stays, just without its record.
  EXPECT_FALSE(s().dir.Exists(s().files.ACCFILE, ".DBF"));
  EXPECT_FALSE(s().dir.Exists(s().files.TRNFILE, ".DBF"));
  Table system = Open(s().files.SYSFILE);
  EXPECT_FALSE(LocateSystemRecord(system, 1));
}

}  // namespace
}  // namespace kav
