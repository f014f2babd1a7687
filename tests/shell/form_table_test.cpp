// Entry fields bound to the fields of a table's current record.
#include "shell/form_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/terminal/form.h"
#include "platform/terminal/headless_console.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/dbf_table.h"

namespace kav {
namespace {

// Types keys into form fields bound to a table's current record and checks what the record then
// holds. The fixture joins a screen, a scripted console and a keyboard directly, without a
// session, and keeps its tables in a temporary directory that is removed afterwards. The table
// needs a current record before the form is read, and the keys must be queued before Read.
class FormTableTest : public ::testing::Test {
 protected:
  FormTableTest() : keyboard_(screen_, console_) {}
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kav-form-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so it needs the string's own
    // writable buffer.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload does not throw, so a failed cleanup cannot fail the test.
    std::filesystem::remove_all(root_, ec);
  }
  DataDir dir() const { return DataDir(root_); }
  Form MakeForm() { return Form(screen_, keyboard_, hooks_); }

  Screen screen_;
  HeadlessConsole console_;
  // Built from screen_ and console_, so it must be declared after them.
  Keyboard keyboard_;
  FormHooks hooks_;
  std::filesystem::path root_;
};

TEST_F(FormTableTest, EachFieldTypeIsReadAndStoredThroughTheTable) {
  Table t = Table::Create(dir(), "BNK001",
                          {{"BNKDESCRIP", FieldType::kChar, 10, 0},
                           {"BNKID", FieldType::kNumeric, 2, 0},
                           {"BNKBAL", FieldType::kNumeric, 11, 2},
                           {"BNKDATE", FieldType::kDate, 8, 0},
                           {"BNKLIVE", FieldType::kLogical, 1, 0}});
  t.AppendBlank();
  t.SetStr("BNKDESCRIP", "old");

  Form form = MakeForm();
  form.Get(5, 10, BindField(t, "BNKDESCRIP"), "@!");
  form.Get(6, 10, BindField(t, "BNKID"), NumericPicture(2, 0));
  form.Get(7, 10, BindField(t, "BNKBAL"), NumericPicture(11, 2));
  form.Get(8, 10, BindField(t, "BNKDATE"));
  form.Get(9, 10, BindField(t, "BNKLIVE"));
  // "@!" turns harbour into capitals, and three blanks fill the field to ten; 1234.5 becomes
  // 123450 cents; 150126 is read as day, month, year.
  console_.Type("harbour{Enter}7{Enter}1234.5{Enter}150126{Enter}Y{Enter}");
  form.Read();

  EXPECT_EQ(t.Str("BNKDESCRIP"), "HARBOUR   ");
  EXPECT_EQ(t.Int("BNKID"), 7);
  EXPECT_EQ(t.Cents("BNKBAL"), Money::FromCents(123450));
  EXPECT_EQ(t.DateOf("BNKDATE"), Date::FromYmd(2026, 1, 15));
  EXPECT_TRUE(t.Bool("BNKLIVE"));
  EXPECT_TRUE(form.updated());
}

}  // namespace
}  // namespace kav
