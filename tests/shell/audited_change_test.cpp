// What the audit trail records of a change a screen commits itself: the
// words and the old and new values of each kind of record (chart, bank,
// cheque book, settings, access string), and that no password, typed or
// hashed, ever reaches the trail.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ledger/audit_trail.h"
#include "ledger/system_record.h"
#include "shell/audited_change.h"
#include "shell/delete_ledger.h"
#include "shell/password_hash.h"
#include "shell/passwords.h"
#include "shell/passwords_manager.h"
#include "shell/terminate.h"
#include "support/ledger_fixture.h"

namespace kav {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// DescribeRecordChange is called here on plain value lists, with no table or ledger. The two flags
// decide between added, deleted and changed; among changes, the number of differing fields decides
// the wording.
TEST(DescribeRecordChange, SaysWhatBecameOfTheRecordWithItsOldAndNewValues) {
  // BNKID is the same in all three lists. It therefore shows up in the added and deleted texts,
  // which give the whole record, but drops out of the changed ones, which give only the fields
  // that differ. Against `bank`, `moved` differs in one field and gets a sentence with both
  // values; `both` differs in two and gets only "bank 1 changed", with the values left to the
  // other two columns.
  const Values bank = {{"BNKID", "1"}, {"BNKACCEXT", "1234567"}, {"BNKSORT", "0123456"}};
  const Values moved = {{"BNKID", "1"}, {"BNKACCEXT", "7654321"}, {"BNKSORT", "0123456"}};
  const Values both = {{"BNKID", "1"}, {"BNKACCEXT", "7654321"}, {"BNKSORT", "9999999"}};
  const struct {
    const char* what;
    bool existed;
    Values before;
    bool exists;
    Values after;
    RecordChangeText said;
  } kCases[] = {
      {"added",
       false,
       {},
       true,
       bank,
       {"bank 1 added", "", "BNKID=1; BNKACCEXT=1234567; BNKSORT=0123456"}},
      {"deleted",
       true,
       bank,
       false,
       {},
       {"bank 1 deleted", "BNKID=1; BNKACCEXT=1234567; BNKSORT=0123456", ""}},
      {"one field",
       true,
       bank,
       true,
       moved,
       {"BNKACCEXT of bank 1 changed from 1234567 to 7654321", "BNKACCEXT=1234567",
        "BNKACCEXT=7654321"}},
      {"two fields",
       true,
       bank,
       true,
       both,
       {"bank 1 changed", "BNKACCEXT=1234567; BNKSORT=0123456",
        "BNKACCEXT=7654321; BNKSORT=9999999"}},
      {"nothing", true, bank, true, bank, {"bank 1 saved unchanged", "", ""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const RecordChangeText said =
        DescribeRecordChange("bank 1", c.existed, c.before, c.exists, c.after);
    EXPECT_EQ(said.what, c.said.what);
    EXPECT_EQ(said.old_value, c.said.old_value);
    EXPECT_EQ(said.new_value, c.said.new_value);
  }
}

// Reads the trail back in two ways: Rows() through the table layer, for the wording, and
// TrailBytes() from the files themselves, for text that must not be anywhere in them.
class AuditedChangeTest : public ::testing::Test {
 protected:
  Session& s() { return fx_.s(); }

  struct Row {
    std::string what, old_value, new_value;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> Rows() {
    std::vector<Row> rows;
    // The trail table need not exist before the first recorded change; that counts as no rows, so
    // a count taken beforehand is 0.
    if (!s().dir.Exists(AuditTableName(s().PROJID), ".DBF")) return rows;
    Table t = Table::Open(s().dir, AuditTableName(s().PROJID));
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      // Character fields come back padded to their width, so the padding is cut before the
      // comparison with the expected texts.
      rows.push_back({std::string(TrimRight(t.Str("AUDWHAT"))),
                      std::string(TrimRight(t.Str("AUDOLD"))),
                      std::string(TrimRight(t.Str("AUDNEW")))});
    }
    return rows;
  }
  std::string TrailBytes() {
    // The files are read below past the table layer, so writes still held in memory must reach the
    // disk first.
    FlushAllTables();
    std::string all;
    for (const std::string& name : {AuditTableName(s().PROJID), SealLinesTableName(s().PROJID)}) {
      std::ifstream in(s().dir.Resolve(name + ".DBF"), std::ios::binary);
      all += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
  }

  LedgerFixture fx_;
};

// The cases run in order on one ledger and lean on each other: the account added by the first is
// changed by the second, and the cheque book added by the fourth is deleted by the fifth.
TEST_F(AuditedChangeTest, EachKindOfRecordIsRecordedWithItsOldAndNewValues) {
  {
    Table env = Table::Open(s().dir, s().ENVIRON);
    if (env.Eof()) env.AppendBlank();
    env.SetStr("ENVCONAME", "Old Name");
  }
  const struct {
    const char* table;
    std::function<void(Table&)> change;
    Row said;
  } kCases[] = {
      {"ACC001",
       [&](Table& t) {
         // The change is opened before the record exists and committed once it is filled, which
         // makes it an addition. The expected text also lists fields never set here, such as an
         // empty ACCBUDACC and a balance of 0.00.
         AuditedChange change(s(), t, FieldIs("ACCNUMBER", "50002003"), "account 5000-20-03");
         t.AppendBlank();
         t.SetStr("ACCNUMBER", "50002003");
         t.SetStr("ACCDESCRIP", "Catering");
         t.SetStr("ACCTYPE", "E");
         change.Commit();
       },
       {"account 5000-20-03 added", "",
        "ACCNUMBER=50002003; ACCDESCRIP=Catering; ACCTYPE=E; ACCREPLVL=; ACCBUDACC=; "
        "ACCBAL=0.00"}},
      {"ACC001",
       [&](Table& t) {
         // A failed ASSERT inside the lambda leaves only the lambda; the row count in the loop
         // below then stops the test.
         ASSERT_TRUE(t.Locate(FieldIs("ACCNUMBER", "50002003")));
         AuditedChange change(s(), t, FieldIs("ACCNUMBER", "50002003"), "account 5000-20-03");
         t.SetStr("ACCDESCRIP", "Craft services");
         change.Commit();
       },
       {"ACCDESCRIP of account 5000-20-03 changed from Catering to Craft services",
        "ACCDESCRIP=Catering", "ACCDESCRIP=Craft services"}},
      {"BNK001",
       [&](Table& t) {
         // The bank is stored before the AuditedChange is opened, so its creation leaves no row
         // and 1234567 counts as the old value.
         t.AppendBlank();
         t.SetInt("BNKID", 1);
         t.SetStr("BNKACCEXT", "1234567");
         AuditedChange change(s(), t, FieldIs("BNKID", 1), "bank 1");
         t.SetStr("BNKACCEXT", "7654321");
         change.Commit();
       },
       {"BNKACCEXT of bank 1 changed from 1234567 to 7654321", "BNKACCEXT=1234567",
        "BNKACCEXT=7654321"}},
      {"CHK001",
       [&](Table& t) {
         AuditedChange change(s(), t, BookIs(1, 100001), "cheque book 100001 of bank 1");
         t.AppendBlank();
         t.SetInt("CHKBANK", 1);
         t.SetInt("CHKFIRST", 100001);
         t.SetInt("CHKLAST", 100250);
         change.Commit();
       },
       {"cheque book 100001 of bank 1 added", "",
        "CHKBANK=1; CHKFIRST=100001; CHKLAST=100250; CHKMAP="}},
      {"CHK001",
       [&](Table& t) {
         ASSERT_TRUE(t.Locate(BookIs(1, 100001)));
         AuditedChange change(s(), t, BookAt(s(), t, t.RecNo()), "cheque book 100001 of bank 1");
         t.Delete();
         // Pack removes the deleted record before Commit, and the row then carries old values and
         // no new ones.
         t.Pack();
         change.Commit();
       },
       {"cheque book 100001 of bank 1 deleted",
        "CHKBANK=1; CHKFIRST=100001; CHKLAST=100250; CHKMAP=", ""}},
      {"ENVIRON",
       [&](Table& t) {
         AuditedWrite(s(), t, "the settings", [&] { t.SetStr("ENVCONAME", "New Name"); });
       },
       {"ENVCONAME of the settings changed from Old Name to New Name", "ENVCONAME=Old Name",
        "ENVCONAME=New Name"}},
      {"PAS001",
       [&](Table& t) {
         // Filling the slot happens outside the audited write, so only the step from RRR to WWR is
         // expected in the trail.
         t.AppendBlank();
         t.SetStr("PASSWORD", ENCRIPT("SECRET"));
         t.SetStr("PASACCESSA", "RRR");
         AuditedWrite(s(), t, "password slot 1", [&] { t.SetStr("PASACCESSA", "WWR"); },
                      {"PASSWORD"});
       },
       {"PASACCESSA of password slot 1 changed from RRR to WWR", "PASACCESSA=RRR",
        "PASACCESSA=WWR"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.said.what);
    Table t = Table::Open(s().dir, c.table);
    const size_t before = Rows().size();
    c.change(t);
    const std::vector<Row> rows = Rows();
    // Exactly one new row per change. Stopping here also keeps rows.back() from being called on an
    // empty list.
    ASSERT_EQ(rows.size(), before + 1);
    EXPECT_EQ(rows.back(), c.said);
  }
}

TEST_F(AuditedChangeTest, NoPasswordNorItsHashReachesTheTrail) {
  {
    // Stores a known old manager password directly, so that the search below can look for the
    // replaced password as well as the new ones.
    Table system = Table::Open(s().dir, s().files.SYSFILE);
    ASSERT_TRUE(LocateSystemRecord(system, s().PROJID));
    system.SetStr("SYSMANPW", ENCRIPT("BOSS"));
  }
  // Two user passwords set, the first one's access changed, the manager's
  // password changed.
  fx_.Keys("alpha{Enter}beta{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}");
  PASSWORD(s(), kManagerChanging);
  fx_.Keys("alpha{Enter}W{Enter}R{Enter}" + std::string() +
           "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
           "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
           "{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}Y{Enter}");
  PASSACC(s(), kManagerChanging);
  {
    Table system = Table::Open(s().dir, s().files.SYSFILE);
    ASSERT_TRUE(LocateSystemRecord(system, s().PROJID));
    fx_.Keys("chief{Enter}");
    CHGMANPW(s(), system);
  }
  std::vector<std::string> what;
  for (const Row& r : Rows()) what.push_back(r.what);
  // Four rows for four changes: the slots passed over with Enter leave none. The count must hold
  // before the rows are indexed.
  ASSERT_EQ(what.size(), 4u);
  EXPECT_EQ(what[0], "password of slot 1 set");
  EXPECT_EQ(what[1], "password of slot 2 set");
  EXPECT_EQ(what[2].rfind("PASACCESSA of password slot 1 changed from ", 0), 0u) << what[2];
  EXPECT_EQ(what[3], "manager password changed");
  const std::string bytes = TrailBytes();
  // Looks for the passwords in capitals, for one as it was typed, and for the prefix that begins
  // an encoded Argon2id hash.
  for (const char* secret : {"ALPHA", "BETA", "CHIEF", "BOSS", "alpha", "$argon2id$"}) {
    EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
  }
}

TEST_F(AuditedChangeTest, DeletingTheLedgerErasesItsTrailWhichItsBackupKeeps) {
  // Puts a row in the trail so that its table exists; without it, finding the file gone after the
  // deletion would prove nothing.
  ASSERT_FALSE(RecordChange(s(), Did("a change before the deletion")));
  const std::string trail = AuditTableName(s().PROJID) + ".DBF";
  FlushAllTables();
  fx_.Keys("Y{Enter}Y{Enter}");
  // The two Y answers are queued beforehand, and a completed deletion leaves by throwing
  // EndOfProgram, not by returning.
  EXPECT_THROW(DELEDGER(s()), EndOfProgram);
  EXPECT_FALSE(std::filesystem::exists(fx_.dir() / trail));
  // The folder name holds a time down to the second, so this check depends on the fixture's
  // session clock being fixed.
  const auto backup = fx_.dir() / "BACKUP" / "2026-01-15-103000-delete-ledger";
  EXPECT_TRUE(std::filesystem::exists(backup / trail));
}

}  // namespace
}  // namespace kav
