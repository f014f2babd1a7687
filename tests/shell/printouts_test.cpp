// Printouts on the screen: F8 at a letter prompt or an option bar lists the
// jobs newest first, Enter reads one (paging, a wide page, finding a text),
// Esc puts back the screen as it was; the jobs of a read-only ledger are
// those of the user's own folder; and the message line names every job as
// it ends, or says why the print command refused it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/native_console.h"
#include "shell/printout_folder.h"
#include "shell/prompts.h"
#include "shell/report_page.h"
#include "shell/session_fixture.h"

namespace kav {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uint8_t kNormal = 0x07;
constexpr uint8_t kMarked = 0x70;  // NORMAL's enhanced attribute

fs::file_time_type At(std::chrono::sys_days day, std::chrono::minutes time) {
  const std::chrono::sys_seconds when = day + time;
  return std::chrono::file_clock::from_sys(when);
}

class PrintoutsTest : public ::testing::Test {
 protected:
  PrintoutsTest() {
    // Job times are shown on the machine's clock; the test fixes its zone.
    setenv("TZ", "UTC", 1);
    tzset();
    s().TITLE = "Test Productions";
    s().user_printout_root = fx_.dir() / "home";
  }
  Session& s() { return fx_.s(); }

  // A job as reports print it: on each page the heading, then `rows` rows
  // "<text> p.r" from print row 4; a form feed after the last page. Returns
  // its readable copy.
  fs::path Print(const std::string& title, int pages, int rows, const std::string& text = "Line") {
    SetDevicePrinter(s(), true);
    for (int page = 1; page <= pages; ++page) {
      if (!title.empty()) PRTITLE(s(), title, page);
      for (int row = 1; row <= rows; ++row) {
        Say(s(), 3 + row, 0, text + " " + std::to_string(page) + "." + std::to_string(row));
      }
    }
    Eject(s());
    SetDevicePrinter(s(), false);
    return fs::path(s().printer.last_job()).replace_extension(".TXT");
  }

  // The main menu's prompt on the keys typed so far; false once they ran out.
  bool MainMenuPrompt(std::string_view keys) {
    fx_.Keys(keys);
    std::string opt;
    return fx_.RunScreen([&] { GETOPD(s(), opt, "ABCDEFGHIJKLQ", 7, 4, 38, "G", " DOS"); });
  }
  // The keys at the main menu's prompt, the screen left as the last key left it.
  void Type(std::string_view keys) { EXPECT_FALSE(MainMenuPrompt(keys)) << keys; }

  std::string Status() const { return fx_.Row(24); }
  uint8_t Attr(int row, int col) { return s().screen.At(row, col).attr; }

  SessionFixture fx_;
};

TEST_F(PrintoutsTest, F8ListsTheJobsNewestFirstWithTitleDateTimeAndPages) {
  const fs::path trial = Print("TRIAL BALANCE", 2, 5);
  const fs::path plain = Print("", 1, 1);  // no page heading
  const fs::path batch = Print("BATCH REPORT", 1, 5);
  const fs::path twin = Print("BATCH STATUS REPORT", 12, 1);
  const auto day = std::chrono::sys_days{2026y / std::chrono::January / 14};
  fs::last_write_time(trial, At(day, 9h + 5min));
  fs::last_write_time(plain, At(day + std::chrono::days{1}, 17h + 45min));
  fs::last_write_time(batch, At(day - std::chrono::days{1}, 8h));
  fs::last_write_time(twin, At(day + std::chrono::days{1}, 17h + 45min));
  // Files that are not readable copies of jobs are not listed.
  fx_.WriteFile("PRINTOUT/NOTES.TXT", "x");
  fx_.WriteFile("PRINTOUT/KAV00099.PRN", "x");

  Type("{F8}");
  EXPECT_EQ(fx_.At(3, 0, 80), std::string(35, ' ') + "PRINTOUTS");
  EXPECT_EQ(fx_.Row(6), "  Job       Report" + std::string(36, ' ') + "Date      Time   Pages" +
                            std::string(4, ' '));
  struct Row {
    const char* name;
    const char* title;
    const char* date;
    const char* time;
    const char* pages;
  };
  const Row rows[] = {{"KAV00004", "BATCH STATUS REPORT", "15/01/26", "17:45", "12"},
                      {"KAV00002", "(untitled)", "15/01/26", "17:45", "1"},
                      {"KAV00001", "TRIAL BALANCE", "14/01/26", "09:05", "2"},
                      {"KAV00003", "BATCH REPORT", "13/01/26", "08:00", "1"}};
  for (int i = 0; i < 4; ++i) {
    const Row& r = rows[i];
    const int row = 7 + i;
    EXPECT_EQ(fx_.At(row, 2, 10), r.name) << row;
    EXPECT_EQ(fx_.At(row, 12, 40), r.title) << row;
    EXPECT_EQ(fx_.At(row, 54, 10), r.date) << row;
    EXPECT_EQ(fx_.At(row, 64, 5), r.time) << row;
    EXPECT_EQ(fx_.Text(row, 70, 6), std::string(6 - std::string(r.pages).size(), ' ') + r.pages);
  }
  EXPECT_EQ(fx_.At(11, 0, 80), "");
  // The newest is chosen; Down and End move the choice.
  EXPECT_EQ(Attr(7, 2), kMarked);
  EXPECT_EQ(Attr(8, 2), kNormal);
  EXPECT_EQ(fx_.At(21, 3, 40), "In PRINTOUT");

  Type("{F8}{Down}{Enter}");
  EXPECT_EQ(fx_.At(0, 0, 10), "");
  EXPECT_EQ(fx_.Text(4, 0, 8), "Line 1.1");
  EXPECT_NE(Status().find(" KAV00002  (untitled)"), std::string::npos) << Status();
  EXPECT_EQ(Status().find("Col "), std::string::npos) << "no page wider than the screen";
  Type("{F8}{End}{Enter}");
  EXPECT_NE(fx_.Row(1).find("BATCH REPORT"), std::string::npos);
}

TEST_F(PrintoutsTest, TheListScrollsUnderItsChoice) {
  for (int i = 0; i < 15; ++i) Print("REPORT " + std::to_string(i + 1), 1, 1);
  const auto day = std::chrono::sys_days{2026y / std::chrono::January / 1};
  for (int i = 0; i < 15; ++i) {
    fs::last_write_time(s().dir.Resolve("PRINTOUT") / ("KAV000" + std::string(i < 9 ? "0" : "") +
                                                        std::to_string(i + 1) + ".TXT"),
                        At(day, std::chrono::minutes{i}));
  }
  Type("{F8}{PgDn}");  // twelve rows on view: the 13th is chosen and comes into view
  EXPECT_EQ(fx_.At(18, 12, 40), "REPORT 3");
  EXPECT_EQ(Attr(18, 12), kMarked);
  EXPECT_EQ(fx_.At(7, 12, 40), "REPORT 14");
  Type("{F8}{End}{Up}{Up}{Home}");
  EXPECT_EQ(fx_.At(7, 12, 40), "REPORT 15");
  EXPECT_EQ(Attr(7, 12), kMarked);
  Type("{F8}{Up}{PgUp}");  // nothing above the first
  EXPECT_EQ(fx_.At(7, 12, 40), "REPORT 15");
  EXPECT_EQ(Attr(7, 12), kMarked);
}

TEST_F(PrintoutsTest, TheViewerPagesThroughThePrintout) {
  Print("TRIAL BALANCE", 3, 30);  // 34 rows a page: heading, a blank row, 30 rows
  Type("{F8}{Enter}");
  EXPECT_NE(fx_.Row(0).find("Confidential - do not copy"), std::string::npos);
  EXPECT_EQ(fx_.At(22, 0, 80), "Line 1.19");
  EXPECT_NE(Status().find("Page 1 of 3"), std::string::npos) << Status();
  EXPECT_NE(Status().find(" KAV00001  TRIAL BALANCE"), std::string::npos) << Status();

  struct Step {
    const char* keys;
    const char* top;  // the text of row 0
    const char* page;
  };
  const Step steps[] = {
      {"{PgDn}", "Line 1.20", "Page 1 of 3"},
      {"{PgDn}{PgDn}", "Line 2.9", "Page 2 of 3"},
      {"{PgDn}{Down}", "Line 1.21", "Page 1 of 3"},
      {"{PgDn}{PgDn}{Up}", "Line 2.8", "Page 2 of 3"},
      {"{End}", "Line 3.8", "Page 3 of 3"},
      {"{End}{PgDn}{Down}", "Line 3.8", "Page 3 of 3"},
      {"{End}{Home}{Up}{PgUp}", "", "Page 1 of 3"},
  };
  for (const Step& step : steps) {
    Type("{F8}{Enter}" + std::string(step.keys));
    if (*step.top == '\0') {
      EXPECT_NE(fx_.Row(0).find("Confidential"), std::string::npos) << step.keys;
    } else {
      EXPECT_EQ(fx_.At(0, 0, 80), step.top) << step.keys;
    }
    EXPECT_NE(Status().find(step.page), std::string::npos) << step.keys << Status();
  }
  Type("{F8}{Enter}{End}");
  EXPECT_EQ(fx_.At(22, 0, 80), "Line 3.30");
}

TEST_F(PrintoutsTest, LeftAndRightMoveAcrossAPageWiderThanTheScreen) {
  SetDevicePrinter(s(), true);
  Say(s(), 0, 0, "FIRST COLUMNS");
  Say(s(), 0, 121, "LAST COLUMN");  // 132 columns in all
  Say(s(), 1, 0, "short");
  SetDevicePrinter(s(), false);
  struct Step {
    const char* keys;
    int first;  // the first column on view, from 1
  };
  const Step steps[] = {{"", 1},          {"{Right}", 41},        {"{Right}{Right}", 53},
                        {"{Right}{Right}{Right}", 53}, {"{Right}{Right}{Left}", 13},
                        {"{Right}{Left}{Left}", 1}};
  for (const Step& step : steps) {
    Type("{F8}{Enter}" + std::string(step.keys));
    EXPECT_NE(Status().find("Col " + std::to_string(step.first) + " "), std::string::npos)
        << step.keys << Status();
    const std::string row0 = std::string("FIRST COLUMNS") + std::string(108, ' ') + "LAST COLUMN";
    EXPECT_EQ(fx_.Text(0, 0, 80), row0.substr(static_cast<size_t>(step.first - 1), 80))
        << step.keys;
  }
  Type("{F8}{Enter}{Right}{Right}");
  EXPECT_EQ(fx_.At(0, 0, 80), std::string(69, ' ') + "LAST COLUMN");
  EXPECT_EQ(fx_.At(1, 0, 80), "");
}

TEST_F(PrintoutsTest, SlashFindsATextAndNFindsItAgain) {
  Print("DETAIL TRANSACTIONS", 3, 30);
  // "Line 2.5" and "Line 3.5" are the same text further on; "Line 1.5" first.
  Type("{F8}{Enter}/line 2.5{Enter}");
  EXPECT_EQ(fx_.At(0, 0, 80), "Line 2.5");
  EXPECT_EQ(Attr(0, 0), kMarked);
  EXPECT_EQ(Attr(0, 7), kMarked);
  EXPECT_EQ(Attr(0, 8), kNormal);
  EXPECT_EQ(Attr(1, 0), kNormal);
  EXPECT_EQ(fx_.Message(), "");
  EXPECT_NE(Status().find("Page 2 of 3"), std::string::npos) << Status();

  struct Step {
    const char* keys;
    const char* top;
    const char* message;
  };
  const Step steps[] = {
      {"/.5{Enter}", "Line 1.5", ""},
      {"/.5{Enter}n", "Line 2.5", ""},
      {"/.5{Enter}nn", "Line 3.5", ""},
      {"/.5{Enter}nnn", "Line 1.5", "Found from the top: .5"},
      {"{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}/LINE 1.1{Enter}", "Line 1.10", ""},
      {"/missing{Enter}", "", "Not found: missing"},
      {"n", "", "Press / to give a text to find"},
      {"/{Enter}", "", ""},
      {"/.5{Esc}", "", ""},
  };
  for (const Step& step : steps) {
    Type("{F8}{Enter}" + std::string(step.keys));
    if (*step.top != '\0') {
      EXPECT_EQ(fx_.At(0, 0, 80), step.top) << step.keys;
    } else {
      EXPECT_NE(fx_.Row(0).find("Confidential"), std::string::npos) << step.keys;
    }
    EXPECT_EQ(fx_.Message(), step.message) << step.keys;
  }
  // A match further right than the screen brings its columns into view.
  SetDevicePrinter(s(), true);
  Say(s(), 0, 0, "WIDE");
  Say(s(), 1, 110, "FAR OUT");
  SetDevicePrinter(s(), false);
  Type("{F8}{Enter}/far out{Enter}");
  const size_t col = fx_.Row(1).find("FAR OUT");
  ASSERT_NE(col, std::string::npos) << fx_.Row(1);
  EXPECT_EQ(Attr(1, static_cast<int>(col)), kMarked);
}

TEST_F(PrintoutsTest, EscBackFromTheListRestoresTheScreenExactly) {
  Print("TRIAL BALANCE", 2, 30);
  MENUT(s(), "SYSTEM MAIN MENU");
  s().SCNID = "TOP";
  UPSCNID(s());
  s().screen.Say(9, 38, "H" + s().PROMPT + "Enter Petty Cash Requisitions");
  ERRLST(s(), "Printed to PRINTOUT\\KAV00001 - F8 to view");
  s().screen.Say(24, 0, "Periods 1 to 12");
  fx_.WriteFile("HELP/PRINTS.HLP", "PRINTOUTS HELP\r\n");
  fx_.WriteFile("HELP/PRVIEW.HLP", "VIEWER HELP\r\n");
  s().screen.SetColour("3/1,1/3,0");
  Type("");  // the prompt drawn and waiting
  const Screen::Image before = s().screen.Save();
  const Colour colour = s().screen.colour();
  const CursorShape cursor = s().screen.cursor_shape();

  const char* const visits[] = {
      "{F8}{Esc}",
      "{F8}{Enter}{Esc}{Esc}",
      "{F8}{Enter}{PgDn}/line 2.1{Enter}{Right}{F1}x{Esc}{F1}x{Esc}",
      "{F8}{F9}{F10}{F1}x{Down}{Enter}{End}{Esc}{Esc}",
  };
  for (const char* keys : visits) {
    Type(keys);
    const Screen::Image after = s().screen.Save();
    EXPECT_TRUE(after.cells == before.cells) << keys << "\n" << s().screen.Dump();
    EXPECT_EQ(after.row, before.row) << keys;
    EXPECT_EQ(after.col, before.col) << keys;
    EXPECT_EQ(s().screen.colour(), colour) << keys;
    EXPECT_EQ(s().screen.cursor_shape(), cursor) << keys;
    EXPECT_EQ(s().SCNID, "TOP") << keys;
  }
  // F1 shows the list's help and the viewer's own.
  Type("{F8}{F1}");
  EXPECT_EQ(fx_.At(1, 1, 20), "PRINTOUTS HELP");
  Type("{F8}{Enter}{F1}");
  EXPECT_EQ(fx_.At(1, 1, 20), "VIEWER HELP");
  // The prompt still takes its letters afterwards.
  EXPECT_TRUE(MainMenuPrompt("{F8}{Esc}h"));
}

TEST_F(PrintoutsTest, F8WorksAtAnOptionBarToo) {
  Print("CHART OF ACCOUNTS", 1, 3);
  fx_.Keys("{F8}");
  std::string opt;
  EXPECT_FALSE(fx_.RunScreen([&] { GETOPT(s(), opt, "Add/Change/Quit", "MAIN MENU"); }));
  EXPECT_EQ(fx_.At(7, 12, 40), "CHART OF ACCOUNTS");
  fx_.Keys("{F8}{Esc}{F2}c");
  GETOPT(s(), opt, "Add/Change/Quit", "MAIN MENU");
  EXPECT_EQ(opt, "C");
}

// Files in the spool that no report wrote: bytes that are not UTF-8, a
// single line of a megabyte, a folder with a job's name, an empty copy.
TEST_F(PrintoutsTest, DamagedOrStrangeFilesInTheSpoolAreListedAndReadWithoutHarm) {
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 37) % 256);
  fx_.WriteFile("PRINTOUT/KAV00001.TXT", garbage);
  fx_.WriteFile("PRINTOUT/KAV00002.TXT", "\xFF\xFE row one\r\n\xC3 \xE2\x94 row two\f\f\f");
  fx_.WriteFile("PRINTOUT/KAV00003.TXT", std::string(1 << 20, 'x'));
  fx_.WriteFile("PRINTOUT/KAV00004.TXT", "");
  fs::create_directories(fx_.dir() / "PRINTOUT" / "KAV00005.TXT");
  for (int job = 1; job <= 4; ++job) {
    fs::last_write_time(fx_.dir() / "PRINTOUT" / ("KAV0000" + std::to_string(job) + ".TXT"),
                        At(std::chrono::sys_days{2026y / std::chrono::January / job}, 0min));
  }
  Type("{F8}");
  EXPECT_EQ(fx_.At(7, 2, 10), "KAV00004");
  EXPECT_EQ(fx_.At(7, 12, 40), "(untitled)");
  EXPECT_EQ(fx_.Text(7, 70, 6), "     0");
  EXPECT_EQ(fx_.At(8, 2, 10), "KAV00003");
  EXPECT_EQ(fx_.At(9, 2, 10), "KAV00002");
  EXPECT_EQ(fx_.At(9, 12, 40), "? ?? row two");
  EXPECT_EQ(fx_.Text(9, 70, 6), "     3");
  EXPECT_EQ(fx_.At(10, 2, 10), "KAV00001");
  EXPECT_EQ(fx_.At(11, 0, 80), "");  // the folder is no job
  for (const char* keys : {"{F8}{Enter}{End}{Right}{Right}/x{Enter}n",
                           "{F8}{Down}{Enter}{End}{Right}{Right}{Right}/xxx{Enter}nn",
                           "{F8}{Down}{Down}{Enter}{PgDn}/row{Enter}n",
                           "{F8}{End}{Enter}{PgDn}{End}{Right}/\xC4{Enter}"}) {
    Type(keys);
    EXPECT_NE(Status().find("Page "), std::string::npos) << keys << Status();
  }
}

TEST_F(PrintoutsTest, WithNothingPrintedTheListSaysSo) {
  Type("{F8}{Enter}{Down}");
  EXPECT_EQ(fx_.Message(), "No printouts yet: reports printed from the menus are kept here");
  EXPECT_EQ(fx_.At(3, 0, 80), std::string(35, ' ') + "PRINTOUTS");
  EXPECT_TRUE(MainMenuPrompt("{F8}{Esc}a"));
}

TEST_F(PrintoutsTest, AReadOnlyLedgerListsThePrintoutsOfTheUsersOwnFolder) {
  Print("TRIAL BALANCE", 1, 2);  // while the directory could still be written
  UsePrivateWorkDir(s());  // what the session does once it finds it read-only
  ASSERT_TRUE(ISPRINTER(s()));
  Print("PROFIT AND LOSS", 1, 2);
  ASSERT_EQ(s().printer.last_job().parent_path(), UserPrintoutFolder(s()));
  Type("{F8}");
  EXPECT_EQ(fx_.At(7, 12, 40), "PROFIT AND LOSS");
  EXPECT_EQ(fx_.At(8, 0, 80), "");
  EXPECT_EQ(fx_.At(21, 3, 60), "In " + UserPrintoutFolder(s()).string());
  Type("{F8}{Enter}");
  EXPECT_EQ(fx_.At(4, 0, 80), "Line 1.1");
}

TEST_F(PrintoutsTest, PInTheViewerSavesTheJobAsAPdfInTheUsersFolder) {
  s().PBOLD = "\x1b" "E";
  s().XPBOLD = "\x1b" "F";
  Print("TRIAL BALANCE", 2, 5);
  Type("{F8}{Enter}");
  EXPECT_NE(Status().find("P PDF"), std::string::npos) << Status();
  Type("{F8}{Enter}p");
  const fs::path pdf = UserPrintoutFolder(s()) / "KAV00001.PDF";
  EXPECT_EQ(fx_.Message(), "Saved as " + pdf.string());
  std::ifstream in(pdf, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  EXPECT_NE(bytes.find("/Count 2"), std::string::npos) << "one PDF page per printed page";
  EXPECT_NE(bytes.find("/Courier-Bold"), std::string::npos) << "the heading's bold";
  // The viewer goes on; a second save of the same job replaces the file.
  EXPECT_EQ(fx_.At(0, 0, 26), "Confidential - do not copy");
  Type("{F8}{Enter}P");
  EXPECT_EQ(fx_.Message(), "Saved as " + pdf.string());

  // The folder is the user's alone, as a printout's is.
  EXPECT_EQ(fs::status(UserPrintoutFolder(s())).permissions() & fs::perms::mask,
            fs::perms::owner_all);

  // A folder that cannot be made: one line saying so, the viewer stays.
  s().user_printout_root = fx_.dir() / "file-not-folder";
  std::ofstream(s().user_printout_root) << "x";
  Type("{F8}{Enter}p");
  EXPECT_EQ(fx_.Message().rfind("Cannot save the PDF: ", 0), 0u) << fx_.Message();
  EXPECT_LE(fx_.Message().size(), 79u);
}

// A read-only ledger's printouts go to the user's own folder, which is for
// that user alone: made 0700 with the folders above it that were missing,
// and made 0700 again when an older one was left open to others.
TEST_F(PrintoutsTest, TheUsersPrintoutFolderIsForThatUserAlone) {
  const fs::path home = fx_.dir() / "home";
  fs::create_directories(home);
  fs::permissions(home, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  s().user_printout_root = home / ".local/share/kav/PRINTOUT";
  UsePrivateWorkDir(s());
  ASSERT_TRUE(ISPRINTER(s()));
  Print("TRIAL BALANCE", 1, 2);
  ASSERT_EQ(s().printer.last_job().parent_path(), UserPrintoutFolder(s()));
  auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; };
  for (const fs::path& folder : {home / ".local", home / ".local/share", home / ".local/share/kav",
                                 s().user_printout_root, UserPrintoutFolder(s())}) {
    EXPECT_EQ(mode(folder), fs::perms::owner_all) << folder;
  }
  EXPECT_EQ(mode(home), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);

  fs::permissions(UserPrintoutFolder(s()), fs::perms::all);
  ASSERT_TRUE(ISPRINTER(s()));
  EXPECT_EQ(mode(UserPrintoutFolder(s())), fs::perms::owner_all);
}

TEST_F(PrintoutsTest, TheMessageLineNamesEachJobOrWhyThePrintCommandRefusedIt) {
  Print("TRIAL BALANCE", 1, 1);
  EXPECT_EQ(fx_.Message(), "Printed to PRINTOUT\\KAV00001 - F8 to view");

  const fs::path stand_in = fx_.dir() / "jammed";
  std::ofstream(stand_in) << "#!/bin/sh\ncat >/dev/null\necho 'jammed: paper jam in tray 2' >&2\n"
                             "exit 1\n";
  fs::permissions(stand_in, fs::perms::owner_all);
  s().printer.set_print_command(stand_in.string() + " -d office");
  Print("TRIAL BALANCE", 1, 1);
  EXPECT_EQ(fx_.Message(), "Not printed: jammed: paper jam in tray 2; kept as PRINTOUT\\KAV00002");
  EXPECT_TRUE(fs::exists(fx_.dir() / "PRINTOUT" / "KAV00002.PRN"));

  s().printer.set_print_command("true");
  Print("TRIAL BALANCE", 1, 1);
  EXPECT_EQ(fx_.Message(), "Printed to PRINTOUT\\KAV00003 - F8 to view");
}

// However long the print command's reason or the job's path, the notice
// fits the message line by its wording: the reason first and whole where it
// can be, the job's name where it fits beside it, and never the line's last
// column, which later screens do not blank.
TEST_F(PrintoutsTest, ANoticeFitsTheMessageLineWithTheReasonFirst) {
  struct Case {
    const char* name;
    std::string complaint;  // what the print command says on its standard error
    bool users_folder;
    std::string notice;
  };
  const std::string reason = "lp: printer office refused: paper jam in tray 2";
  const std::string longer =
      "lp: the printer called office is not accepting jobs since "
      "it was stopped by the administrator";
  const Case cases[] = {
      {"fits whole", "lp: out of paper", false,
       "Not printed: lp: out of paper; kept as PRINTOUT\\KAV00001"},
      {"no room for the job", reason, false, "Not printed: " + reason + "; kept, F8 to view"},
      {"reason cut at its end", longer, false, ("Not printed: " + longer).substr(0, 79)},
      {"the user's folder", "lp: out of paper", true,
       "Not printed: lp: out of paper; kept, F8 to view"},
      {"printed to the user's folder", "", true,
       "Printed to KAV00001 in your own printout folder - F8 to view"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFixture fx;
    fx.s().user_printout_root = fx.dir() / std::string(60, 'h');
    if (c.users_folder) UsePrivateWorkDir(fx.s());
    ASSERT_TRUE(ISPRINTER(fx.s()));
    const fs::path lp = fx.dir() / "lp";
    std::ofstream(lp) << "#!/bin/sh\ncat >/dev/null\n"
                      << (c.complaint.empty() ? "exit 0\n"
                                              : "echo '" + c.complaint + "' >&2\nexit 1\n");
    fs::permissions(lp, fs::perms::owner_all);
    fx.s().printer.set_print_command(lp.string());
    SetDevicePrinter(fx.s(), true);
    Say(fx.s(), 4, 0, "TRIAL BALANCE");
    SetDevicePrinter(fx.s(), false);
    EXPECT_EQ(fx.Message(), c.notice);
    CLRSCN(fx.s());
    ERRLST(fx.s(), "Next");
    EXPECT_EQ(fx.Row(23), Padded("Next", 80));
  }
}

}  // namespace
}  // namespace kav
