// Output routed to the screen or the printer, and forms wired to the session.
#include "shell/console_io.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/storage/dbf_table.h"
#include "shell/session_fixture.h"

namespace kav {
namespace {

// Checks where text ends up as a session's output is switched between screen and printer, what a
// wait for a key does to open tables, and how a form takes its settings from the session. The
// tests set the switches or queue the keys first, then compare the screen or the bytes on disk
// with the expected text. A print job's file is read after the printer has been switched off
// again.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ConsoleIo, WaitingForAKeyWritesTheOpenTablesToDiskFirst) {
  SessionFixture fx;
  Table t = Table::Create(fx.s().dir, "ACC001", {{"ACCNUMBER", FieldType::kChar, 8, 0}});
  t.AppendBlank();
  t.SetStr("ACCNUMBER", "10001001");
  EXPECT_EQ(fx.s().keyboard.Inkey(false), 0);  // the program would wait now

  // The table is still open, yet another reader of the file sees the record.
  const std::string bytes = ReadFile(fx.dir() / "ACC001.DBF");
  EXPECT_NE(bytes.find("10001001"), std::string::npos);
}

TEST(ConsoleIo, SayGoesToThePrinterWhileTheDeviceIsThePrinter) {
  SessionFixture fx;
  Session& s = fx.s();
  // The literal is split because a hex escape swallows every hex digit after it: E would join the
  // number instead of staying a letter.
  s.PBOLD =
      "\x1B"
      "E";
  s.XPBOLD =
      "\x1B"
      "F";
  s.PDOLLAR = "$";
  Say(s, 0, 0, "on screen");
  SetDevicePrinter(s, true);
  Say(s, 1, 2, s.PBOLD + "ACME" + s.XPBOLD);
  // The picture is nine characters wide, so 1,234.56 comes out with one leading blank.
  SayPic(s, 1, 20, Money::FromCents(123456), "99,999.99");
  SetDevicePrinter(s, false);
  EXPECT_EQ(fx.Text(0, 0, 9), "on screen");
  EXPECT_EQ(fx.Row(1), std::string(80, ' '));  // the screen kept its content
  const auto job = s.printer.last_job();
  ASSERT_FALSE(job.empty());
  EXPECT_EQ(job.parent_path().filename(), "PRINTOUT");
  // "\x1BEACME\x1BF" is 8 columns from column 2: 10 blanks to column 20.
  EXPECT_EQ(ReadFile(job),
            "\r\n  \x1B"
            "EACME\x1B"
            "F" +
                std::string(10, ' ') + " 1,234.56");
  auto txt = job;
  txt.replace_extension(".TXT");
  // The text copy drops the control codes but keeps the ten blanks counted with them, so the
  // amount begins at column 16 here, not 20.
  EXPECT_EQ(ReadFile(txt), "\r\n  ACME" + std::string(10, ' ') + " 1,234.56");
}

TEST(ConsoleIo, LineOutputWithTheScreenSwitchedOff) {
  SessionFixture fx;
  Session& s = fx.s();
  SetConsoleOn(s, false);
  SetPrintOn(s, true);
  QOut(s, "Test print");
  QOut(s, "line two");
  Eject(s);
  SetPrintOn(s, false);
  SetConsoleOn(s, true);
  EXPECT_EQ(fx.Row(1), std::string(80, ' '));
  // QOut puts the line break before its text, so the job starts with an empty line and the form
  // feed directly follows "line two".
  EXPECT_EQ(ReadFile(s.printer.last_job()), "\r\nTest print\r\nline two\f");
  QOut(s, "shown");
  EXPECT_EQ(fx.Text(1, 0, 5), "shown");
}

TEST(ConsoleIo, FormsShowRefusalsOnTheMessageLineInErrcol) {
  SessionFixture fx;
  Session& s = fx.s();
  s.ERRCOL = "12/0,0/7,0";
  int month = 1;
  Form form = NewForm(s);
  form.Get(10, 10, month, "99").Range(1, 12);
  fx.Keys("13{Enter}");
  fx.Keys("{Esc}");
  form.Read();
  EXPECT_EQ(fx.console().presented().Text(23, 0, 16), "RANGE is 1 - 12 ");
  // The first pair of ERRCOL, 12/0, gives 0 * 16 + 12 = 0x0C.
  EXPECT_EQ(fx.console().presented().At(23, 0).attr, 0x0C);
}

TEST(ConsoleIo, FormsUseTheSessionDateStyleAndF1Help) {
  SessionFixture fx;
  Session& s = fx.s();
  s.date_style = DateStyle::kMonthDay;
  s.SCNID = "LA";
  fx.WriteFile("HELP/LA.HLP", "Type the date");
  Date d;
  Form form = NewForm(s);
  form.Get(5, 5, d);
  // The first Enter closes the help; the digits then read as month, day, year.
  fx.Keys("{F1}{Enter}123126{Enter}");
  form.Read();
  EXPECT_EQ(d, Date::FromYmd(2026, 12, 31));
  EXPECT_EQ(fx.console().pending(), 0u);
}

}  // namespace
}  // namespace kav
