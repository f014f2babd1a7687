#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/dbf_table.h"
#include "platform/headless_console.h"
#include "platform/screen.h"
#include "table_fixture.h"

namespace kav {
namespace {

using testing::TempDirTest;

// Bytes 4..7 of a DBF header: the record count the file on disk holds.
uint32_t RecordCountOnDisk(const std::string& bytes) {
  return static_cast<uint8_t>(bytes[4]) | static_cast<uint8_t>(bytes[5]) << 8 |
         static_cast<uint8_t>(bytes[6]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[7])) << 24;
}

class KeyboardTest : public TempDirTest {};

TEST_F(KeyboardTest, WaitingForAKeyWritesTheOpenTablesToDiskFirst) {
  Table t = Table::Create(dir(), "ACC001", {{"ACCNUMBER", FieldType::kChar, 8, 0}});
  t.AppendBlank();
  t.SetStr("ACCNUMBER", "10001001");

  Screen screen;
  HeadlessConsole console;
  Keyboard keyboard(screen, console);
  console.Type("x");
  EXPECT_EQ(keyboard.Inkey(true), 'x');  // a key was there: no reason to write yet
  EXPECT_EQ(keyboard.Inkey(false), 0);   // now the program would wait

  // The table is still open, yet another reader of the file sees the record.
  const std::string bytes = ReadFile("ACC001.DBF");
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(RecordCountOnDisk(bytes), 1u);
  EXPECT_NE(bytes.find("10001001"), std::string::npos);
}

}  // namespace
}  // namespace kav
