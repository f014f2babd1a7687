// The notice that refuses a change built on a damaged table: the table's name,
// the damage in a few words and the advice, in the message line's width, for
// each kind of damage the table layer finds at open.
#include "shell/damaged_tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/storage/dbf_table.h"
#include "shell/session_fixture.h"
#include "support/damaged_files.h"

namespace kav {
namespace {

class DamagedTablesTest : public ::testing::Test, public SessionFixture {
 protected:
  // Table `name` of six records of one 4-character field.
  void MakeTable(const std::string& name) {
    Table t = Table::Create(s().dir, name, {{"CODE", FieldType::kChar, 4, 0}});
    for (int i = 1; i <= 6; ++i) {
      t.AppendBlank();
      t.SetStr("CODE", "C" + std::to_string(i));
    }
  }
  Table Open(const std::string& name) { return Table::Open(s().dir, name); }
};

// Changes the bytes of TRN001.DBF under `dir` with `edit`.
void EditBytes(const std::filesystem::path& dir, const std::function<void(std::string&)>& edit) {
  const std::filesystem::path file = dir / "TRN001.DBF";
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  edit(bytes);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The header, one 4-character field, then records of 5 bytes.
constexpr size_t kFirstRecord = 32 + 32 + 1;
constexpr size_t kRecord = 5;

TEST_F(DamagedTablesTest, SoundTablesRefuseNothing) {
  MakeTable("SOUND");
  Table sound = Open("SOUND");
  EXPECT_FALSE(DamageNotice({&sound, nullptr}));
  EXPECT_FALSE(ReportDamage(s(), {&sound}));
  EXPECT_EQ(Message(), "");
}

TEST_F(DamagedTablesTest, EachKindOfDamageIsNamedShortly) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> damage;
    const char* notice;
  };
  const Case cases[] = {
      {"a count that hides records", [](const auto& d) { SetHeaderCount(d, "TRN001", 2); },
       "TRN001.DBF is damaged: 4 records beyond the count - use Repair"},
      {"a count past the records", [](const auto& d) { SetHeaderCount(d, "TRN001", 9); },
       "TRN001.DBF is damaged: 3 counted records missing - use Repair"},
      {"a torn last record",
       [](const auto& d) {
         EditBytes(d, [](std::string& b) { b.replace(b.size() - 1, 1, "C7 "); });  // no end mark
       },
       "TRN001.DBF is damaged: torn record at offset 95 - use Repair"},
      {"a bad deletion flag",
       [](const auto& d) { EditBytes(d, [](std::string& b) { b[kFirstRecord + kRecord] = 'X'; }); },
       "TRN001.DBF is damaged: record 2 has a bad deletion flag - use Repair"},
      {"a value that does not read is no damage of the file",
       [](const auto& d) { SetFieldBytes(d, "TRN001", 2, "CODE", "\x01\x02"); }, ""},
  };
  for (const Case& c : cases) {
    MakeTable("TRN001");
    c.damage(dir());
    Table t = Open("TRN001");
    const Refusal notice = DamageNotice({&t});
    if (*c.notice == '\0') {
      EXPECT_FALSE(notice) << c.what;
      continue;
    }
    EXPECT_EQ(notice.message, c.notice) << c.what;
    EXPECT_LE(notice.message.size(), 79u) << c.what;
  }
}

TEST_F(DamagedTablesTest, TheFirstDamagedTableIsNamedOnTheMessageLine) {
  MakeTable("BNK001");
  MakeTable("ACC001");
  MakeTable("BRC001");
  SetHeaderCount(dir(), "ACC001", 3);
  SetHeaderCount(dir(), "BRC001", 1);
  Table banks = Open("BNK001");
  Table chart = Open("ACC001");
  Table items = Open("BRC001");
  EXPECT_TRUE(ReportDamage(s(), {&banks, nullptr, &chart, &items}));
  EXPECT_EQ(Message(), "ACC001.DBF is damaged: 3 records beyond the count - use Repair");
}

}  // namespace
}  // namespace kav
