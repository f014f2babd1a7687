// The start-up: each way it can go (no settings, no directory, no system
// table, no ledger, a damaged table, a ledger) and what it sets on the way.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ledger/delivered.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"
#include "platform/terminal/headless_console.h"
#include "shell/password_hash.h"
#include "shell/terminate.h"
#include "support/ledger_fixture.h"
#include "support/unremovable.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

struct Ended {
  int exit_code = -1;
  std::string message;
};

Ended RunKav(Session& s, const std::optional<std::string>& arg) {
  try {
    KAV(s, arg);
  } catch (const EndOfProgram& end) {
    return {end.exit_code, end.message};
  }
}

// Every file under `dir` with its size and time of last change.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Snapshot(const fs::path& dir) {
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) files[e.path().string()] = {e.file_size(), e.last_write_time()};
  }
  return files;
}

// The current directory changed for the test and put back afterwards.
class InDirectory {
 public:
  explicit InDirectory(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~InDirectory() { fs::current_path(old_); }

 private:
  fs::path old_;
};

// A session of its own on `dir`, which the fixtures cannot give: a folder
// that does not exist, or the current directory.
struct OwnSession {
  explicit OwnSession(const fs::path& dir) {
    auto console = std::make_unique<HeadlessConsole>();
    keys = console.get();
    s = std::make_unique<Session>(
        dir, std::move(console),
        std::make_unique<FixedClock>(Date::FromYmd(2026, 1, 15), "10:30:00"));
  }
  HeadlessConsole* keys = nullptr;
  std::unique_ptr<Session> s;
};

// The manager password of the test ledgers, and the keys that log in with it.
constexpr const char* kManagerPassword = "BOSS";
constexpr const char* kLogIn = "boss{Enter}";

void SetManagerPassword(LedgerFixture& fx) {
  Table system = Table::Open(fx.s().dir, fx.s().files.SYSFILE);
  ASSERT_TRUE(LocateSystemRecord(system, fx.s().PROJID));
  system.SetStr("SYSMANPW", ENCRIPT(kManagerPassword));
}

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() { SetManagerPassword(fx_); }
  Session& s() { return fx_.s(); }
  std::string Dir() { return fx_.dir().string(); }
  // Starts the program: a key for the introduction text, then `keys`.
  Ended Start(const std::string& keys) {
    fx_.Keys(" " + keys);
    return RunKav(s(), Dir());
  }
  // Starts the program and stops where the key script runs out.
  void StartUntilKeysRunOut(const std::string& keys) {
    fx_.Keys(" " + keys);
    EXPECT_THROW(KAV(s(), Dir()), ScriptExhausted);
  }

  LedgerFixture fx_;
};

TEST_F(StartupTest, ALedgerReachesTheMainMenuAsTheManager) {
  StartUntilKeysRunOut(std::string("{Enter}") + kLogIn);
  EXPECT_EQ(s().USEPATH, Dir());
  EXPECT_EQ(s().SCNID, "TOP");
  EXPECT_EQ(s().TASKDATE, "15/01/26");
  EXPECT_EQ(s().TITLE, "Test Productions");
  EXPECT_EQ(s().ACCESS, std::string(34, 'W'));
  EXPECT_EQ(s().PROJID, 1);
  EXPECT_EQ(s().files.ACCFILE, "ACC001");
  EXPECT_EQ(s().CHK_ID, "Check");
  EXPECT_EQ(s().CURPERIOD, 1);
  EXPECT_EQ(s().cal.MAXPERIODS, 12);
  EXPECT_EQ(s().cal.FIRSTDATE, Date::FromYmd(2026, 1, 1));
  EXPECT_EQ(s().NORMAL, "7/0,15/1,0");  // the delivered settings were loaded
  EXPECT_EQ(fx_.Text(3, 32, 16), "SYSTEM MAIN MENU");
  EXPECT_EQ(fx_.Text(24, 0, 41), "Accounting periods - 01/01/26 to 31/12/26");
}

TEST_F(StartupTest, TheIntroductionThenTheDateScreenWithToday) {
  fx_.Keys("");
  EXPECT_THROW(KAV(s(), Dir()), ScriptExhausted);
  EXPECT_NE(fx_.Row(24).find("Press any key to continue"), std::string::npos);

  StartUntilKeysRunOut("");
  EXPECT_EQ(s().SCNID, "LA");
  EXPECT_EQ(fx_.Text(1, 72, 8), "║ LA   ║");
  EXPECT_EQ(fx_.Text(3, 32, 16), "KAV DATE SETTING");
  EXPECT_EQ(fx_.Text(20, 25, 30), "Current Date 15/01/26 DD/MM/YY");
}

TEST_F(StartupTest, QuitEndsThroughTerminate) {
  const Ended end = Start(std::string("{Enter}") + kLogIn + "Q");
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.message, "");
  EXPECT_EQ(fx_.Row(3), std::string(80, ' '));
  EXPECT_EQ(s().screen.colour().standard, 0x07);
  EXPECT_EQ(s().screen.At(3, 0).attr, 0x07);
}

TEST_F(StartupTest, EscAtTheDateEndsTheProgram) {
  const Ended end = Start("{Esc}");
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(fx_.console().pending(), 0u);
}

TEST_F(StartupTest, AnAmericanDateStyleShowsTodayMonthFirstFromTheStart) {
  {
    Table env = Table::Open(s().dir, "ENVIRON");
    env.SetBool("ENVBRIT", false);
  }
  StartUntilKeysRunOut("");
  EXPECT_EQ(fx_.Text(20, 25, 30), "Current Date 01/15/26 MM/DD/YY");

  StartUntilKeysRunOut(std::string("{Enter}") + kLogIn);
  EXPECT_EQ(s().TASKDATE, "01/15/26");
  EXPECT_FALSE(s().READONLY);  // today, read month first, is in the open period
  EXPECT_EQ(fx_.Text(24, 0, 41), "Accounting periods - 01/01/26 to 12/31/26");
}

TEST_F(StartupTest, ADateOutsideTheCalendarWarnsAtTheMenu) {
  StartUntilKeysRunOut(std::string("{Home}010125{Enter}") + kLogIn);
  EXPECT_EQ(fx_.Text(23, 0, 39), "Warning Date outside Accounting Periods");
  EXPECT_TRUE(s().READONLY);
  EXPECT_EQ(s().CURPERIOD, 1);
}

TEST_F(StartupTest, ADamagedSystemTableEndsWithTheTableLayersLine) {
  fx_.WriteFile("SYSTEM.DBF", "this is not a table");
  fx_.Keys(" {Enter}");
  try {
    KAV(s(), Dir());
    FAIL() << "KAV returned";
  } catch (const KavError& e) {
    EXPECT_NE(std::string(e.what()).find("SYSTEM"), std::string::npos) << e.what();
  }
}

TEST(StartupPathsTest, WithoutTheSettingsTableDataFilesNotFound) {
  SessionFixture fx;
  const Ended end = RunKav(fx.s(), fx.dir().string());
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(end.message, "Data files not found");
  EXPECT_TRUE(fs::is_empty(fx.dir()));
}

TEST(StartupPathsTest, ADataDirectoryThatDoesNotExistIsNamed) {
  SessionFixture fx;
  const fs::path missing = fx.dir() / "nowhere";
  OwnSession own(missing);
  own.s->text_dirs = {fx.dir()};
  const Ended end = RunKav(*own.s, missing.string());
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(end.message, "Data directory not found: " + missing.string());
  EXPECT_FALSE(fs::exists(missing));
}

TEST(StartupPathsTest, WithoutALedgerMissingLedgerFilesAndNothingWritten) {
  SessionFixture fx;
  ASSERT_TRUE(LayDownDataDirectory(fx.dir()).ok);
  const auto before = Snapshot(fx.dir());
  // The new-ledger dialogue is abandoned: an import without its interface,
  // which the message line says until a key is pressed.
  fx.Keys(" {Enter}Y{Enter}");
  EXPECT_THROW(KAV(fx.s(), fx.dir().string()), ScriptExhausted);
  EXPECT_EQ(fx.Text(23, 0, 34), "Zentrapol interface does not exist");
  fx.Keys(" {Enter}Y{Enter}x");
  const Ended end = RunKav(fx.s(), fx.dir().string());
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(end.message, "Missing Ledger files");
  EXPECT_EQ(fx.Row(12), std::string(80, ' '));  // TERMINATE's plain screen
  EXPECT_EQ(fx.s().screen.At(12, 0).attr, 0x07);
  EXPECT_EQ(Snapshot(fx.dir()), before);
}

TEST(StartupPathsTest, WithoutTheSystemTableALineNamesIt) {
  SessionFixture fx;
  ASSERT_TRUE(LayDownDataDirectory(fx.dir()).ok);
  fs::remove(fx.dir() / "SYSTEM.DBF");
  fx.Keys(" {Enter}");
  const Ended end = RunKav(fx.s(), fx.dir().string());
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(end.message, "Ledger system table not found: " + (fx.dir() / "SYSTEM.DBF").string());
  EXPECT_FALSE(fs::exists(fx.dir() / "SYSTEM.DBF"));
}

TEST(StartupPathsTest, WithoutAnArgumentTheCurrentDirectoryIsUsed) {
  LedgerFixture fx;
  SetManagerPassword(fx);
  InDirectory here(fx.dir());
  OwnSession own(DataDirOf(""));
  own.keys->Type(std::string(" {Enter}") + kLogIn);
  EXPECT_THROW(KAV(*own.s, std::nullopt), ScriptExhausted);
  EXPECT_EQ(own.s->USEPATH, "");
  EXPECT_EQ(own.s->SCNID, "TOP");
  EXPECT_EQ(own.s->TITLE, "Test Productions");
}

TEST(StartupPathsTest, AOneLetterArgumentIsAFolderAsTyped) {
  SessionFixture fx;
  ASSERT_TRUE(LayDownDataDirectory(fx.dir() / "L").ok);
  InDirectory here(fx.dir());
  OwnSession own(DataDirOf("L"));
  own.s->text_dirs = {fx.dir()};
  own.s->interface_root = fx.dir();
  own.keys->Type("{Enter}Y{Enter}x");  // no ledger: the dialogue is abandoned
  const Ended end = RunKav(*own.s, "L");
  EXPECT_EQ(own.s->USEPATH, "L");
  // The folder L was found and its settings read: it only lacks a ledger.
  EXPECT_EQ(end.message, "Missing Ledger files");
}

// What a crash left of a backup is removed when the ledger is opened; one
// that cannot be removed is named at the first menu, never taken for a backup.
TEST(StartupPathsTest, AnUnfinishedBackupThatCannotBeRemovedIsNamedAtTheMenu) {
  LedgerFixture fx;
  SetManagerPassword(fx);
  const fs::path gone = fx.dir() / "BACKUP/unfinished-2026-01-14-093000-delete-ledger";
  const fs::path stuck = fx.dir() / "BACKUP/unfinished-2026-01-14-093000-end-of-period";
  fs::create_directories(gone);
  fs::create_directories(stuck);
  std::ofstream(gone / "ACC001.DBF") << "part of a backup";
  std::ofstream(stuck / "ACC001.DBF") << "part of a backup";
  const testing::UnremovableFile pinned(stuck / "ACC001.DBF");
  if (!pinned) GTEST_SKIP() << "no way to make a file that cannot be removed";
  OwnSession own(fx.dir());
  own.keys->Type(std::string(" {Enter}") + kLogIn);
  EXPECT_THROW(KAV(*own.s, fx.dir().string()), ScriptExhausted);
  EXPECT_EQ(own.s->SCNID, "TOP");
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_EQ(own.s->screen.Cp437Text(23, 0, 79),
            "Cannot remove BACKUP/unfinished-2026-01-14-093000-end-of-period" +
                std::string(79 - 63, ' '));
}

TEST(IntroTest, ShowsTheIntroductionAndWaitsForAKey) {
  SessionFixture fx;
  fx.WriteFile("KAV.INT", "Welcome to KAV\r\n");
  fx.Keys("x");
  INTRO(fx.s());
  EXPECT_EQ(fx.Text(1, 1, 14), "Welcome to KAV");
  EXPECT_EQ(fx.console().pending(), 0u);

  fs::remove(fx.dir() / "KAV.INT");
  fx.Keys("y");
  INTRO(fx.s());  // no text: returns at once, the key stays
  EXPECT_EQ(fx.console().pending(), 1u);
}

}  // namespace
}  // namespace kav
