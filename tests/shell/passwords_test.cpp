// Passwords and access rights on a ready ledger: the stored hashes, the
// masked read on row 20, the log-in, the manager's screens and the access
// letter the main, report and banking menus get from the access string.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "ledger/system_record.h"
#include "platform/terminal/headless_console.h"
#include "shell/access_window.h"
#include "shell/password_hash.h"
#include "shell/passwords.h"
#include "shell/passwords_manager.h"
#include "shell/terminate.h"
#include "support/ledger_fixture.h"

namespace kav {
namespace {

const std::string kMask = "■";  // code 254 as the screen shows it

// The mask takes more than one byte in UTF-8, so it is appended n times as a string; the count
// constructor of std::string repeats a single char only.
std::string Masks(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += kMask;
  return out;
}

// Accepts n entries as they stand. Scripts end with it to walk the rest of a screen: PASSWORD
// reads ten slots, so three typed entries are followed by Enters(7).
std::string Enters(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "{Enter}";
  return out;
}

// An access string as the table and the session hold it: 34 characters, filled with blanks on the
// right. A blank means no access, so Access("W") grants position 1 alone.
std::string Access(std::string_view text) {
  std::string a(text);
  a.resize(34, ' ');
  return a;
}

// Tests put hashes and access strings straight into the tables, run a screen on scripted keys,
// then check the screen, the session and the tables read back. Setting up this way keeps a test of
// one screen from depending on another.
class PasswordsTest : public ::testing::Test {
 protected:
  PasswordsTest() : PasswordsTest(LedgerOptions()) {}
  // The options must reach the ledger while it is being built, so a test that needs another date
  // derives a fixture and passes them here.
  explicit PasswordsTest(const LedgerOptions& o) : fx_(o) {}

  Session& s() { return fx_.s(); }

  void SetManager(std::string_view pw) {
    Table system = Table::Open(s().dir, s().files.SYSFILE);
    // A failed ASSERT here leaves only this helper, not the test that called it. The record must
    // be located first, as SetStr writes to the record the table stands on.
    ASSERT_TRUE(LocateSystemRecord(system, s().PROJID));
    system.SetStr("SYSMANPW", ENCRIPT(pw));
  }
  // Slot `slot` (1-10) gets the password (blank: unused) and access string;
  // the table is given its ten slots first.
  void SetSlot(int slot, std::string_view pw, std::string_view access) {
    // Blank records are added only up to ten, so Goto finds its slot and a second SetSlot call
    // leaves the slots set before it alone.
    Table pas = OpenPasswordTable(s());
    while (pas.RecCount() < static_cast<uint32_t>(kPasswordSlots)) pas.AppendBlank();
    pas.Goto(static_cast<uint32_t>(slot));
    // A blank password bypasses ENCRIPT, because the hash of a blank is not itself blank and the
    // slot would no longer count as unused.
    pas.SetStr("PASSWORD", pw.empty() ? std::string() : ENCRIPT(pw));
    pas.SetStr("PASACCESSA", access);
  }
  std::string SlotField(int slot, std::string_view field) {
    Table pas = OpenPasswordTable(s());
    // A slot the table does not have reads as an empty string instead of moving past the last
    // record. A test that cares whether the slot exists has to check RecCount too.
    if (pas.RecCount() < static_cast<uint32_t>(slot)) return "";
    pas.Goto(static_cast<uint32_t>(slot));
    return pas.Str(field);
  }
  std::string ManagerHash() { return fx_.System().SYSMANPW; }

  // Runs `procedure` until the key script runs out, leaving the screen as
  // the user would see it at that moment; false when it ended by itself.
  bool RunUntilKeysRunOut(const std::function<void()>& procedure) {
    // RunScreen returns true when the procedure ends and false when it still wants a key, hence
    // the negation. A true result thus also proves that the screen was waiting for input.
    return !fx_.RunScreen(procedure);
  }

  LedgerFixture fx_;
};

// ---- Stored form -------------------------------------------------------------

TEST(PasswordHash, IsSaltedOneWayAndChecksThePaddedPassword) {
  const std::string a = ENCRIPT("SECRET");
  // The same password padded to eight characters. Matching the hash of one form against the other,
  // below, shows that trailing blanks do not count.
  const std::string b = ENCRIPT("SECRET  ");
  EXPECT_NE(a, b) << "every hash has its own salt";
  // Searching backwards from position 0 can match only at the start, so this is a test of the
  // prefix.
  EXPECT_EQ(a.rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(a.find("SECRET"), std::string::npos);
  EXPECT_LE(a.size(), 128u) << "fits PASSWORD and SYSMANPW";
  EXPECT_TRUE(PasswordMatches(a, "SECRET"));
  EXPECT_TRUE(PasswordMatches(a + std::string(20, ' '), "SECRET  "));  // as a C field reads
  EXPECT_FALSE(PasswordMatches(a, "SECRE"));
  EXPECT_FALSE(PasswordMatches(a, "secret"));
}

TEST(PasswordHash, BlankDamagedAndCostlyValuesNeverMatch) {
  // Feeds two of the rows: its first 40 characters are the truncated hash, and the text after its
  // last '$' ends the costly one.
  const std::string good = ENCRIPT("X");
  const struct {
    const char* what;
    std::string stored;
  } kCases[] = {
      {"unused slot", std::string(128, ' ')},
      {"empty", ""},
      {"an old scrambled value", "\x93\x11\xA0zq\x05\xEE\x7F"},
      {"truncated hash", good.substr(0, 40)},
      {"no cost", "$argon2id$v=19$p=1$c2FsdHNhbHQ$aGFzaGhhc2g"},
      // Asks for 4 GiB and a million passes: refused before anything is spent.
      {"ruinous cost", "$argon2id$v=19$m=4194304,t=1000000,p=1$c2FsdHNhbHRzYWx0$" +
                           good.substr(good.rfind('$') + 1)},
  };
  // Each value is tried with the password behind `good` and with eight blanks, so that neither a
  // damaged hash nor an unused slot opens to an empty entry.
  for (const auto& c : kCases) {
    EXPECT_FALSE(PasswordMatches(c.stored, "X")) << c.what;
    EXPECT_FALSE(PasswordMatches(c.stored, "        ")) << c.what;
  }
  EXPECT_TRUE(IsBlankPassword(std::string(128, ' ')));
  EXPECT_FALSE(IsBlankPassword(good));
}

// ---- GETPW -----------------------------------------------------------------------

TEST_F(PasswordsTest, GetpwMasksFromColumn42AndAppliesItsKeyRules) {
  // Backspace at the start does nothing; blank, Esc and F2 are ignored;
  // lower case is taken as capitals; the ninth character is ignored.
  fx_.Keys("{Bs} {Esc}{F2}abc{Bs}defghijk{Enter}");
  std::string pw;
  GETPW(s(), pw);
  // abc less the backspace leaves AB; DEFGHI brings it to eight characters, and J and K are
  // dropped.
  EXPECT_EQ(pw, "ABDEFGHI");
  // Ten cells from column 41: the masks fill 42 to 49, and the blanks at 41 and 50 show that
  // nothing spills over on either side.
  EXPECT_EQ(fx_.Text(20, 41, 10), " " + Masks(8) + " ");
}

TEST_F(PasswordsTest, GetpwShowsOneMaskPerCharacterWhileTyping) {
  // With no Enter the script stops in the middle of the entry. Two characters remain, A and C; had
  // the backspace not removed B, the third cell would hold a mask.
  fx_.Keys("ab{Bs}c");
  std::string pw;
  EXPECT_TRUE(RunUntilKeysRunOut([&] { GETPW(s(), pw); }));
  EXPECT_EQ(fx_.Text(20, 42, 3), Masks(2) + " ");
}

// ---- Log-in ----------------------------------------------------------------------

TEST_F(PasswordsTest, ManagerLogsInWithWriteAccessEverywhereAndTheLedgerLoaded) {
  SetManager("BOSS");
  SetSlot(1, "BOSS", "RRRR");  // a user password equal to the manager's loses
  // The title and the calendar are emptied first, so the values checked below can only have been
  // loaded by the log-in.
  s().TITLE = "";
  s().cal = Calendar{};
  fx_.Keys("boss{Enter}");
  GPWETC(s());
  EXPECT_EQ(s().ACCESS, kManagerAccess);
  // Slots count from 1, which leaves 0 to stand for the manager.
  EXPECT_EQ(s().PWORD, 0u);
  EXPECT_EQ(s().TITLE, "Test Productions");
  EXPECT_EQ(s().cal.FIRSTDATE, Date::FromYmd(2026, 1, 1));
  EXPECT_EQ(s().cal.PERSIZE, 0);
  EXPECT_EQ(s().cal.MAXPERIODS, 12);
  EXPECT_EQ(s().CURPERIOD, 1);
  EXPECT_EQ(s().SCNID, "PASS");
}

TEST_F(PasswordsTest, UserLogsInWithTheAccessStringOfTheSlot) {
  SetManager("BOSS");
  SetSlot(1, "", "WWWW");  // unused: its access string is nobody's
  SetSlot(2, "CLERK", "WR W");
  SetSlot(3, "AUDIT", "RRRR");
  fx_.Keys("wrong{Enter}clerk{Enter}");
  GPWETC(s());
  // The blank at position 3 has to survive as it is: closing it up would move the W from position
  // 4 and grant the wrong menu line.
  EXPECT_EQ(s().ACCESS, Access("WR W"));
  EXPECT_EQ(s().PWORD, 2u) << "the slot, not the password, is kept";
  EXPECT_EQ(fx_.Row(23).find("Invalid password"), std::string::npos)
      << "the message is cleared by the next attempt";
}

TEST_F(PasswordsTest, ThreeWrongPasswordsEndTheProgramAfterAKey) {
  SetManager("BOSS");
  SetSlot(1, "CLERK", "WWWW");
  // Starts as a value the call does not return for a refusal, so the blank checked below must have
  // been written by GETPASSW.
  std::string result = "?";
  // The bare third Enter counts as an attempt: two wrong passwords and an empty one bring the
  // refusal.
  fx_.Keys("a{Enter}b{Enter}{Enter}");
  {
    // The inner block ends this table's life before GPWETC, further down, works on the system file
    // itself.
    Table system = Table::Open(s().dir, s().files.SYSFILE);
    LocateSystemRecord(system, s().PROJID);
    GETPASSW(s(), system, result);
  }
  EXPECT_EQ(result, " ");
  EXPECT_EQ(fx_.Text(23, 0, 56), "More than 3 attempts at your password - see your Manager");

  // Three wrong entries, then F5 as the key that dismisses the message. The exception comes only
  // after that key, so no keys are left pending.
  fx_.Keys("x{Enter}y{Enter}z{Enter}{F5}");
  EXPECT_THROW(GPWETC(s()), EndOfProgram);
  EXPECT_EQ(fx_.console().pending(), 0u) << "one key ends it";
}

TEST_F(PasswordsTest, WrongAttemptSaysInvalidPassword) {
  SetManager("BOSS");
  fx_.Keys("nope{Enter}");
  // The script ends after one wrong entry, which catches the log-in at its second prompt with the
  // message still on row 23.
  EXPECT_TRUE(RunUntilKeysRunOut([&] { GPWETC(s()); }));
  EXPECT_EQ(fx_.Text(23, 0, 16), "Invalid password");
  EXPECT_EQ(fx_.Text(20, 20, 21), "Please enter password");
}

LedgerOptions BeforeTheCalendar() {
  LedgerOptions o;
  // The fixture's first accounting period starts on 1 January 2026, so this date lies before the
  // whole calendar.
  o.today = Date::FromYmd(2024, 6, 1);
  return o;
}

class PasswordsOutsideCalendarTest : public PasswordsTest {
 protected:
  PasswordsOutsideCalendarTest() : PasswordsTest(BeforeTheCalendar()) {}
};

TEST_F(PasswordsOutsideCalendarTest, LogInWarnsAndUsesPeriodOne) {
  SetManager("BOSS");
  // Any period but 1 would do here: it shows that the log-in sets the period and does not just
  // leave it.
  s().CURPERIOD = 7;
  fx_.Keys("BOSS{Enter}");
  GPWETC(s());
  EXPECT_EQ(s().CURPERIOD, 1);
  EXPECT_EQ(fx_.Text(23, 0, 39), "Warning Date outside Accounting Periods");
}

// ---- User passwords ----------------------------------------------------------

TEST_F(PasswordsTest, PasswordScreenFillsAnEmptyTableWithTenSlots) {
  SetManager("BOSS");
  // One entry for each slot: alpha, a blank, beta and seven more blanks make ten.
  fx_.Keys("alpha{Enter}{Enter}beta{Enter}" + Enters(7));
  PASSWORD(s(), kNewLedgerEntering);
  Table pas = OpenPasswordTable(s());
  EXPECT_EQ(pas.RecCount(), 10u);
  EXPECT_TRUE(PasswordMatches(SlotField(1, "PASSWORD"), "ALPHA"));
  EXPECT_TRUE(IsBlankPassword(SlotField(2, "PASSWORD")));
  EXPECT_TRUE(PasswordMatches(SlotField(3, "PASSWORD"), "BETA"));
  EXPECT_EQ(fx_.Text(3, 25, 30), "NEW LEDGER: ENTERING PASSWORDS");
  EXPECT_EQ(fx_.Text(7, 2, 17), "Enter password  1");
  EXPECT_EQ(fx_.Text(16, 2, 17), "Enter password 10");
  EXPECT_EQ(fx_.Text(7, 20, 8), Masks(8)) << "a set password shows as eight masks";
  EXPECT_EQ(fx_.Text(8, 20, 8), std::string(8, ' '));
  EXPECT_EQ(fx_.Text(9, 20, 8), Masks(8));
}

TEST_F(PasswordsTest, PasswordIsMaskedWhileTyped) {
  SetManager("BOSS");
  SetSlot(1, "OLD", "");
  // Enter passes slot 1 and the script stops inside slot 2, so one screen shows both a stored
  // password and one being typed. The stored one has eight masks whatever its length, here three
  // characters.
  fx_.Keys("{Enter}ab");
  EXPECT_TRUE(RunUntilKeysRunOut([&] { PASSWORD(s(), kManagerChanging); }));
  EXPECT_EQ(fx_.Text(7, 20, 8), Masks(8)) << "untouched slot 1";
  EXPECT_EQ(fx_.Text(8, 20, 8), Masks(2) + std::string(6, ' '));
}

TEST_F(PasswordsTest, UntouchedKeepsTypingReplacesBlankClearsButKeepsTheAccess) {
  SetManager("BOSS");
  SetSlot(1, "KEEP", "W");
  SetSlot(2, "CHANGE", "R");
  SetSlot(3, "CLEAR", "RW");
  // Each hash has its own salt, so an equal string afterwards proves that slot 1 was not written
  // again. PasswordMatches could not tell, as it would accept a new hash of the same password.
  const std::string kept = SlotField(1, "PASSWORD");
  // Slot 1: Enter; slot 2: one key retypes the whole password (End and then
  // typing does not append to the old one); slot 3: Ctrl-Y blanks it; slot 4:
  // Esc leaves it.
  fx_.Keys("{Enter}{End}NEW{Enter}{CtrlY}{Enter}{Esc}" + Enters(6));
  PASSWORD(s(), kManagerChanging);
  EXPECT_EQ(SlotField(1, "PASSWORD"), kept);
  EXPECT_TRUE(PasswordMatches(SlotField(2, "PASSWORD"), "NEW"));
  EXPECT_FALSE(PasswordMatches(SlotField(2, "PASSWORD"), "CHANGE"));
  EXPECT_TRUE(IsBlankPassword(SlotField(3, "PASSWORD")));
  EXPECT_EQ(SlotField(3, "PASACCESSA"), Access("RW"));
  EXPECT_EQ(fx_.Text(9, 20, 8), std::string(8, ' '));
}

TEST_F(PasswordsTest, ManagerAndDuplicatePasswordsAreRefusedAndReadAgain) {
  SetManager("BOSS");
  SetSlot(1, "ALPHA", "W");
  fx_.Keys("{Enter}boss{Enter}");
  // A refusal keeps the cursor on the slot, so the script running out there leaves the reason on
  // the message line.
  EXPECT_TRUE(RunUntilKeysRunOut([&] { PASSWORD(s(), kManagerChanging); }));
  EXPECT_EQ(fx_.Text(23, 0, 29), "Cannot reuse manager password");

  fx_.Keys("{Enter}alpha{Enter}");
  EXPECT_TRUE(RunUntilKeysRunOut([&] { PASSWORD(s(), kManagerChanging); }));
  EXPECT_EQ(fx_.Text(23, 0, 18), "Duplicate password");

  // Refused, then a good one; the refused text is retyped, not patched.
  fx_.Keys("{Enter}alpha{Enter}beta{Enter}" + Enters(8));
  // The refused entry does not use up its slot: Enter for slot 1, alpha then beta for slot 2, and
  // eight Enters for slots 3 to 10.
  PASSWORD(s(), kManagerChanging);
  EXPECT_TRUE(PasswordMatches(SlotField(2, "PASSWORD"), "BETA"));
  EXPECT_TRUE(PasswordMatches(SlotField(1, "PASSWORD"), "ALPHA"));
}

TEST_F(PasswordsTest, AClearedSlotKeepsItsAccessForItsNextPassword) {
  SetManager("BOSS");
  SetSlot(3, "OLDPW", "WRWRWR");
  fx_.Keys("{Enter}{Enter}{CtrlY}{Enter}" + Enters(7));
  PASSWORD(s(), kManagerChanging);
  ASSERT_TRUE(IsBlankPassword(SlotField(3, "PASSWORD")));
  fx_.Keys("{Enter}{Enter}newpw{Enter}" + Enters(7));
  PASSWORD(s(), kManagerChanging);

  // The old password is tried first and must fail; the new one then logs in on slot 3 with the
  // access string that was stored before the slot was cleared.
  fx_.Keys("oldpw{Enter}newpw{Enter}");
  GPWETC(s());
  EXPECT_EQ(s().ACCESS, Access("WRWRWR"));
  EXPECT_EQ(s().PWORD, 3u);
}

// ---- Access rights -------------------------------------------------------------

TEST_F(PasswordsTest, AccessEditorShowsTheLabelsAndWritesEachPosition) {
  SetManager("BOSS");
  // 12 W, 10 R, a blank and 8 R fill the 31 positions the editor offers; the last three of the 34
  // characters stay blank.
  SetSlot(2, "CLERK", "WWWWWWWWWWWWRRRRRRRRRR RRRRRRRR");
  // Positions 1 to 3: R, blank (typed), Esc (stays W); 4: "X" refused then
  // W; the other 27 keep their characters.
  fx_.Keys("clerk{Enter}R{Enter} {Enter}{Esc}X{Enter}W{Enter}" + Enters(27) + "{Esc}Y{Enter}");
  s().CHK_ID = "Cheque";
  PASSACC(s(), kManagerChanging);
  EXPECT_EQ(SlotField(2, "PASACCESSA"), Access("R WWWWWWWWWWRRRRRRRRRR RRRRRRRR"));
}

TEST_F(PasswordsTest, AccessEditorScreen) {
  SetManager("BOSS");
  SetSlot(1, "CLERK", "WR");
  s().CHK_ID = "Check";
  fx_.Keys("clerk{Enter}");
  EXPECT_TRUE(RunUntilKeysRunOut([&] { PASSACC(s(), kNewLedgerEntering); }));
  EXPECT_EQ(fx_.Text(3, 15, 49), "NEW LEDGER: ENTERING  PASSWORDS:  ENTERING ACCESS");
  EXPECT_EQ(fx_.Text(6, 10, 8), Masks(8));
  // The labels run down three columns, and the checks take their ends: rows 7 to 18 at column 1, 7
  // to 18 at column 28 and 7 to 13 at column 54, or 12 + 12 + 7 = 31 positions.
  EXPECT_EQ(fx_.Text(7, 1, 13), "Heading Codes");
  // The word comes from CHK_ID, which is set above; the labels at column 54 use it as well.
  EXPECT_EQ(fx_.Text(13, 1, 18), "Check Requisitions");
  EXPECT_EQ(fx_.Text(18, 1, 16), "Extended Options");
  EXPECT_EQ(fx_.Text(7, 28, 23), "Print Chart of Accounts");
  EXPECT_EQ(fx_.Text(17, 28, 5), "Spare");
  EXPECT_EQ(fx_.Text(18, 28, 20), "Update list of Banks");
  EXPECT_EQ(fx_.Text(7, 54, 20), "Update Check Numbers");
  EXPECT_EQ(fx_.Text(8, 54, 19), "Print Unused Checks");
  EXPECT_EQ(fx_.Text(13, 54, 21), "Print Deposits Report");
  EXPECT_EQ(fx_.Text(7, 26, 1), "W");
  EXPECT_EQ(fx_.Text(8, 26, 1), "R");
  EXPECT_EQ(fx_.Text(21, 10, 61),
            R"("W" - Write access,"R" - Read/Enquire access, " " - No access)");
}

TEST_F(PasswordsTest, AccessScreenSaysNotAPasswordAndQuitsOnEscAndYes) {
  SetManager("BOSS");
  SetSlot(1, "", "WWW");  // an unused slot is never found, not even by a blank entry
  fx_.Keys("{Enter}");
  EXPECT_TRUE(RunUntilKeysRunOut([&] { PASSACC(s(), kManagerChanging); }));
  EXPECT_EQ(fx_.Text(23, 0, 14), "Not a password");
  EXPECT_EQ(fx_.Text(21, 32, 11), "ESC to QUIT");

  fx_.Keys("{Esc}N{Enter}{Esc}{Esc}");  // no: carries on; Esc at the question quits
  PASSACC(s(), kManagerChanging);
  // Had N ended the screen, the last two Esc keys would still be pending.
  EXPECT_EQ(fx_.console().pending(), 0u);
}

TEST_F(PasswordsTest, EditingTheLoggedInUsersSlotChangesAccessAtOnce) {
  SetManager("BOSS");
  SetSlot(1, "CLERK", "WWWW");
  SetSlot(2, "OTHER", "WWWW");
  fx_.Keys("clerk{Enter}");
  GPWETC(s());
  ASSERT_EQ(s().ACCESS, Access("WWWW"));

  // A typed blank takes away position 1, and 30 Enters keep the other positions, 31 in all.
  const std::string blank_first = " {Enter}" + Enters(30);
  fx_.Keys("other{Enter}" + blank_first + "{Esc}Y{Enter}");
  PASSACC(s(), kManagerChanging);
  EXPECT_EQ(s().ACCESS, Access("WWWW")) << "another user's slot";

  fx_.Keys("clerk{Enter}" + blank_first + "{Esc}Y{Enter}");
  PASSACC(s(), kManagerChanging);
  // The session's own copy has changed with no new log-in, because the edited slot is the one held
  // in PWORD.
  EXPECT_EQ(s().ACCESS, Access(" WWW"));
  std::string opt = "A";
  std::string action;
  // Letter A at offset 1 reads position 1, now blank, so the choice itself is blanked and the
  // caller has nothing to run.
  GETACTION(s(), opt, action, 1);
  EXPECT_EQ(opt, " ");
  EXPECT_EQ(fx_.Text(23, 0, 17), "No access allowed");
}

TEST_F(PasswordsTest, AccessLettersOfTheMainReportAndBankingMenus) {
  SetManager("BOSS");
  // Offsets count from 1 and the string from 0, so a letter is looked up at access[offset - 1 +
  // letter - 'A']. H at offset 24 gives 23 + 7 = access[30], an R.
  std::string access(34, ' ');
  access[0] = 'W';   // main menu A
  access[1] = 'R';   // main menu B
  access[12] = 'R';  // report menu A (offset 13)
  access[14] = 'W';  // report menu C
  access[23] = 'W';  // banking menu A (offset 24)
  access[30] = 'R';  // banking menu H
  SetSlot(1, "CLERK", access);
  fx_.Keys("clerk{Enter}");
  GPWETC(s());
  // Set explicitly, as a read-only session would turn the W cases below into R.
  s().READONLY = false;

  const struct {
    char letter;
    int offset;
    const char* opt;
    const char* action;
  } kCases[] = {
      {'A', 1, "A", "W"},  {'B', 1, "B", "R"},  {'C', 1, " ", ""},
      {'A', 13, "A", "R"}, {'B', 13, " ", ""},  {'C', 13, "C", "W"},
      {'A', 24, "A", "W"}, {'H', 24, "H", "R"}, {'G', 24, " ", ""},
  };
  for (const auto& c : kCases) {
    std::string opt(1, c.letter);
    std::string action;
    GETACTION(s(), opt, action, c.offset);
    EXPECT_EQ(opt, c.opt) << c.letter << " at offset " << c.offset;
    // For a refused letter only the blanked option is checked; the action is left out of the
    // comparison.
    if (*c.action) {
      EXPECT_EQ(action, c.action) << c.letter << " at offset " << c.offset;
    }
  }
  s().READONLY = true;
  std::string opt = "A";
  std::string action;
  GETACTION(s(), opt, action, 1);
  EXPECT_EQ(action, "R") << "write access is lowered outside the current period";
}

TEST_F(PasswordsTest, AUserWithNoAccessAtAllStillLogsIn) {
  SetManager("BOSS");
  SetSlot(1, "NOBODY", std::string(34, ' '));
  fx_.Keys("nobody{Enter}");
  GPWETC(s());
  // A to L at offset 1 cover positions 1 to 12, the whole stretch before the report menu's offset
  // 13.
  for (char letter = 'A'; letter <= 'L'; ++letter) {
    std::string opt(1, letter);
    std::string action;
    GETACTION(s(), opt, action, 1);
    EXPECT_EQ(opt, " ") << letter;
  }
}

// ---- Manager password and menu -------------------------------------------------

TEST_F(PasswordsTest, ManagerPasswordChangeRefusesBlankAndUserPasswords) {
  SetManager("BOSS");
  SetSlot(1, "CLERK", "W");
  // Compared as a string for the salt's sake: even the same password hashed again would differ, so
  // equality means nothing was written.
  const std::string old_hash = ManagerHash();
  // One table stays open on its record through the calls below, which write to it and are checked
  // through it.
  Table system = Table::Open(s().dir, s().files.SYSFILE);
  LocateSystemRecord(system, s().PROJID);

  fx_.Keys("{Enter}");  // untouched: kept, nothing written
  CHGMANPW(s(), system);
  EXPECT_EQ(system.Str("SYSMANPW"), old_hash);
  EXPECT_EQ(fx_.Text(20, 20, 26), "Enter new Manager Password");
  EXPECT_EQ(fx_.Text(20, 47, 8), Masks(8));

  fx_.Keys("clerk{Enter}");
  EXPECT_TRUE(RunUntilKeysRunOut([&] { CHGMANPW(s(), system); }));
  EXPECT_EQ(fx_.Text(23, 0, 54), "Manager password cannot be the same as normal password");

  fx_.Keys("{CtrlY}{Enter}{Esc}");  // blank: refused silently; Esc keeps the old one
  CHGMANPW(s(), system);
  EXPECT_EQ(system.Str("SYSMANPW"), old_hash);

  fx_.Keys("chief{Enter}");
  CHGMANPW(s(), system);
  EXPECT_TRUE(PasswordMatches(system.Str("SYSMANPW"), "CHIEF"));
}

TEST_F(PasswordsTest, ManagerMenuRunsItsLettersAndRestoresTheScreenId) {
  SetManager("BOSS");
  s().SCNID = "LG";
  fx_.Keys("D");
  EXPECT_TRUE(RunUntilKeysRunOut([&] { MANAGER(s()); }));
  EXPECT_EQ(fx_.Text(3, 34, 12), "MANAGER MENU");
  EXPECT_EQ(fx_.Text(8, 26, 30), "A  ═»» Change Manager Password");
  EXPECT_EQ(fx_.Text(14, 26, 20), "D  ═»» Delete Ledger");
  EXPECT_EQ(fx_.Text(21, 2, 24), "Delete Ledger? (Y/N)    ");

  // The run before stopped inside a menu choice with the letter still added to the screen id, so
  // the id is set again before each run.
  s().SCNID = "LG";
  fx_.Keys("A");
  EXPECT_TRUE(RunUntilKeysRunOut([&] { MANAGER(s()); }));
  EXPECT_EQ(s().SCNID, "LGA");

  s().SCNID = "LG";
  // A full visit: A, the new password, then Q. Only a return through Q gives the check on the
  // restored id.
  fx_.Keys("Achief{Enter}Q");
  MANAGER(s());
  EXPECT_EQ(s().SCNID, "LG");
  EXPECT_TRUE(PasswordMatches(ManagerHash(), "CHIEF"));
}

TEST_F(PasswordsTest, ThePasswordTableHoldsNoPasswordText) {
  SetManager("BOSS");
  // Passwords are taken as capitals, so the files are searched for SESAME and not for the text as
  // typed.
  fx_.Keys("sesame{Enter}" + Enters(9));
  PASSWORD(s(), kNewLedgerEntering);
  for (const std::string& name : {s().files.PASFILE, s().files.SYSFILE}) {
    // The raw bytes are read, not the fields, so that text left anywhere in the file would be
    // found.
    std::ifstream in(s().dir.Resolve(name, ".DBF"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // A file that could not be opened would read as empty, and both searches below would then pass
    // without testing anything.
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(bytes.find("SESAME"), std::string::npos) << name;
    EXPECT_EQ(bytes.find("BOSS"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace kav
