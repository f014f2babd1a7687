// The repairs on a damaged ledger: the check, the fix and the rebuild of
// balances refuse a batch table or a history whose header count hides
// records, leaving every file as it was, and Reindex, which mends them, says
// of a history cut short how many records were lost and which batches lost
// lines; the check report then prints those batches.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ledger/audit_trail.h"
#include "ledger/balance_rebuild.h"
#include "platform/values/error.h"
#include "repair/repair_check.h"
#include "repair/repair_fix.h"
#include "repair/repair_fixture.h"
#include "support/damaged_files.h"

namespace kav {
namespace {

const Date kJan = Date::FromYmd(2026, 1, 10);

class RepairDamageTest : public RepairFixture {
 protected:
  // Batches 28 to 30, each of four lines that balance, posted; the history
  // holds their twelve lines in that order.
  RepairDamageTest() {
    for (int id : {28, 29, 30}) PostedBatch(id, Trading(id, M("100.00"), kJan));
  }

  std::map<std::string, std::string> AllFiles() {
    FlushAllTables();
    return kav::FileBytes(s().dir.root());
  }

  // Cuts the history file `bytes` bytes short of its end mark, as a disk
  // that lost the end of the file leaves it; the header count stays.
  void CutHistory(size_t bytes) {
    const std::filesystem::path file = s().dir.Resolve(s().files.TRNFILE, ".DBF");
    FlushAllTables();
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1 - bytes);
  }

  uint32_t RecordLength() {
    const std::string bytes = FileBytes(s().files.TRNFILE + ".DBF");
    return static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
  }
};

TEST_F(RepairDamageTest, EveryRepairThatReadsAHiddenRecordRefusesAndWritesNothing) {
  struct Case {
    const char* name;
    void (*repair)(Session&, std::string_view);
    const char* keys;
  } repairs[] = {
      {"rebuild", DOCACC, ""},
      {"check", DOCTRNCK, ""},
      {"fix", DOCTRNFX, ""},
  };
  struct Damage {
    std::string table;
    uint32_t count;  // the header count written
    std::string said;
  } damages[] = {
      // Batch 30 hidden: its lines would count as of no batch.
      {s().files.BATFILE, 2, "BAT001.DBF is damaged: 1 records beyond the count"},
      // The last four lines, the whole of batch 30, hidden.
      {s().files.TRNFILE, 8, "TRN001.DBF is damaged: 4 records beyond the count"},
  };
  for (const Damage& d : damages) {
    const uint32_t count = HeaderCount(s().dir.root(), d.table);
    SetHeaderCount(s().dir.root(), d.table, d.count);
    const auto before = AllFiles();
    for (const Case& c : repairs) {
      SCOPED_TRACE(d.table + " " + c.name);
      Run(c.repair, c.keys);
      EXPECT_EQ(Message(), d.said + " - use Reindex first");
      EXPECT_EQ(ChangedFiles(s().dir.root(), before), std::vector<std::string>{});
      EXPECT_TRUE(s().printer.last_job().empty());
    }
    SetHeaderCount(s().dir.root(), d.table, count);
  }
}

TEST_F(RepairDamageTest, TheRebuildItselfRefusesADamagedTableItReads) {
  for (const std::string& table : RebuildReads(s().files)) {
    if (!s().dir.Exists(table, ".DBF")) continue;
    SCOPED_TRACE(table);
    const uint32_t count = HeaderCount(s().dir.root(), table);
    if (count == 0) continue;
    SetHeaderCount(s().dir.root(), table, count - 1);
    const auto before = AllFiles();
    EXPECT_THROW(RebuildBalances(s().dir, s().files, s().cal, s().PROJID, s().date_style),
                 KavError);
    EXPECT_EQ(ChangedFiles(s().dir.root(), before), std::vector<std::string>{});
    SetHeaderCount(s().dir.root(), table, count);
  }
}

TEST_F(RepairDamageTest, AHistoryCutShortIsMendedWithTheRecordsLostAndTheBatchesShort) {
  const size_t length = RecordLength();
  struct Case {
    size_t cut;  // bytes lost from the end
    std::vector<std::string> listed;
    std::vector<std::string> printed;  // the batches the check then prints
  } cases[] = {
      {3 * length, {"TRN001.DBF: 3 records lost at the end; batch 30 short"}, {"Batchid    30"}},
      // Half a record more: the torn one, the second line of batch 30, is
      // kept with blanks where it was cut, its amount among them.
      {2 * length + length / 2,
       {"TRN001.DBF: record 10 was torn; its missing " + std::to_string(length / 2) +
            " bytes are now blanks",
        "TRN001.DBF: 2 records lost at the end; batch 30 short"},
       {"Batchid    30"}},
      // Batch 30 lost whole: the lines kept all balance.
      {4 * length, {"TRN001.DBF: 4 records lost at the end; batch 30 lost whole"}, {}},
      // Batch 30 whole and one line of batch 29.
      {5 * length,
       {"TRN001.DBF: 5 records lost at the end; batch 29 short; batch 30 lost whole"},
       {"Batchid    29"}},
  };
  const auto sound = AllFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    for (const auto& [file, bytes] : sound) PutFileBytes(file, bytes);
    // The trail the last case's re-index began goes too: it sealed that cut.
    s().dir.Erase(AuditTableName(s().PROJID), ".DBF");
    s().dir.Erase(SealLinesTableName(s().PROJID), ".DBF");
    CutHistory(c.cut);
    ASSERT_FALSE(Open(s().files.TRNFILE).Problems().empty());
    Run(DOCIDX, "x");
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(Message(), "1 damaged table(s) mended");
    EXPECT_TRUE(Open(s().files.TRNFILE).Problems().empty());

    Run(DOCTRNCK, "Y{Enter}");
    EXPECT_EQ(Message(), c.printed.empty() ? "Every batch adds up to zero: nothing printed"
                                           : std::to_string(c.printed.size()) +
                                                 " batch(es) do not add up to zero: printed");
    if (c.printed.empty()) continue;
    std::vector<std::string> printed;
    for (const std::string& row : Printed()) {
      if (row.rfind("Batchid", 0) == 0) printed.push_back(row);
    }
    EXPECT_EQ(printed, c.printed);
  }
}

}  // namespace
}  // namespace kav
