// The start-up on a data directory without a ledger: the new-ledger dialogue,
// then the user passwords and their access ("NEW LEDGER: ENTERING"), then the
// log-in; an abandoned dialogue ends with "Missing Ledger files" and the
// next start asks again.
#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "ledger/delivered.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/headless_console.h"
#include "shell/password_hash.h"
#include "shell/passwords.h"
#include "shell/session_fixture.h"
#include "shell/terminate.h"

namespace kav {
namespace {

std::string Repeat(std::string_view keys, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += keys;
  return out;
}

// A key for the introduction text and the session date as proposed.
constexpr std::string_view kToTheLedger = " {Enter}";
// Import no; manager BOSS; a title; calendar months ending 31/01/26, twelve.
constexpr std::string_view kNewLedger =
    "N{Enter}boss{Enter}New Film{Enter}M{Enter}N{Enter}Y{Enter}310126{Enter}12{Enter}";

class NewLedgerStartupTest : public ::testing::Test {
 protected:
  NewLedgerStartupTest() { EXPECT_TRUE(LayDownDataDirectory(fx_.dir()).ok); }
  Session& s() { return fx_.s(); }
  // Runs the program on the directory; true when it stopped because the key
  // script ran out, false when it ended (the end's message in `message`).
  bool Start(std::string_view keys, std::string* message = nullptr) {
    fx_.Keys(keys);
    try {
      KAV(s(), fx_.dir().string());
    } catch (const ScriptExhausted&) {
      return true;
    } catch (const EndOfProgram& end) {
      if (message) *message = end.message;
    }
    return false;
  }
  SessionFixture fx_;
};

const std::string kPasswords = "clerk{Enter}audit{Enter}" + Repeat("{Enter}", 8);
// The clerk writes in the first twelve functions; the auditor only reads.
const std::string kAccess = "clerk{Enter}" + Repeat("W{Enter}", 12) + Repeat("{Enter}", 19) +
                            "audit{Enter}" + Repeat("R{Enter}", 31) + "{Esc}Y{Enter}";

TEST_F(NewLedgerStartupTest, TheNewLedgerGoesOnToTheUserPasswords) {
  ASSERT_TRUE(Start(std::string(kToTheLedger) + std::string(kNewLedger)));
  EXPECT_EQ(s().SCNID, "LGB");
  EXPECT_NE(fx_.Row(3).find("NEW LEDGER: ENTERING PASSWORDS"), std::string::npos);
  EXPECT_NE(fx_.Row(5).find("\"New Film\""), std::string::npos);
}

TEST_F(NewLedgerStartupTest, ThePasswordsGoOnToTheirAccess) {
  ASSERT_TRUE(Start(std::string(kToTheLedger) + std::string(kNewLedger) + kPasswords));
  EXPECT_EQ(s().SCNID, "LGC");
  EXPECT_NE(fx_.Row(3).find("NEW LEDGER: ENTERING PASSWORD ACCESS"), std::string::npos);
}

TEST_F(NewLedgerStartupTest, TheAccessGoesOnToTheLogInAndTheNextStartLogsInAtOnce) {
  ASSERT_TRUE(Start(std::string(kToTheLedger) + std::string(kNewLedger) + kPasswords + kAccess +
                    "audit{Enter}"));
  EXPECT_EQ(s().SCNID, "TOP");
  EXPECT_EQ(s().ACCESS.substr(0, 31), std::string(31, 'R'));
  EXPECT_EQ(s().PWORD, 2u);
  EXPECT_EQ(s().TITLE, "New Film");
  EXPECT_EQ(s().CURPERIOD, 1);

  ASSERT_TRUE(Start(std::string(kToTheLedger) + "clerk{Enter}"));
  EXPECT_EQ(s().SCNID, "TOP");
  EXPECT_EQ(s().ACCESS, std::string(12, 'W') + std::string(22, ' '));
  EXPECT_EQ(s().PWORD, 1u);
}

TEST_F(NewLedgerStartupTest, AnAbandonedDialogueEndsAndTheNextStartAsksAgain) {
  std::string message;
  EXPECT_FALSE(Start(std::string(kToTheLedger) + "Y{Enter}x", &message));
  EXPECT_EQ(message, "Missing Ledger files");
  {
    Table system = Table::Open(s().dir, s().files.SYSFILE);
    EXPECT_FALSE(LocateSystemRecord(system, s().PROJID));
  }
  ASSERT_TRUE(Start(kToTheLedger));
  EXPECT_EQ(s().SCNID, "PN");
  EXPECT_EQ(fx_.Text(21, 2, 35), "Copy Budget from Ascii gate? (Y/N) ");
}

}  // namespace
}  // namespace kav
