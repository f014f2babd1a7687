// Entry forms read through the headless console: edit masks, numbers typed
// as people type them, dates, ranges, validations and the keys that move
// between fields and end the read.
#include "platform/terminal/form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/headless_console.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/screen.h"

namespace kav {
namespace {

// Drives a form end to end without a terminal. A test binds variables to fields with Get, queues a
// script of keys on the headless console, and calls Read, which takes the keys through the
// keyboard and writes the results back into the variables. The outcome is then checked in the
// variables, on the screen and in the texts the hooks recorded. The script has to be queued before
// Read, because a read that runs out of keys throws ScriptExhausted. Hooks are changed before
// MakeForm, which hands them to the form.
class FormTest : public ::testing::Test {
 protected:
  FormTest() : keyboard_(screen_, console_) {
    // An empty text is recorded too, so the tests can see when a message was cleared.
    hooks_.message = [this](std::string_view text) { messages_.emplace_back(text); };
    hooks_.help = [this](std::string_view field) { helped_.emplace_back(field); };
  }
  Form MakeForm() { return Form(screen_, keyboard_, hooks_); }
  void Keys(std::string_view script) { console_.Type(script); }

  // The screen and console are declared ahead of the keyboard because members are built in this
  // order and the keyboard's constructor is given both.
  Screen screen_;
  HeadlessConsole console_;
  Keyboard keyboard_;
  FormHooks hooks_;
  std::vector<std::string> messages_;
  std::vector<std::string> helped_;
};

TEST_F(FormTest, TextPicturesShapeWhatIsTyped) {
  struct Case {
    const char* picture;
    const char* initial;
    const char* keys;
    const char* expected;
  };
  // Typed characters fill only the open places of a picture and step over its dashes: ab1c1001
  // becomes AB1C-10-01, with the dashes supplied by the mask even over a blank value.
  const Case cases[] = {
      {"@!", "     ", "abc{Enter}", "ABC  "},
      {"", "     ", "abc{Enter}", "abc  "},
      {"!XXX", "    ", "abcd{Enter}", "Abcd"},
      {"@! NNNN-99-99", "          ", "ab1c1001{Enter}", "AB1C-10-01"},
      {"@! NNNN-99-99", "          ", "50001001{Enter}", "5000-10-01"},
      {"@! NNNN-99", "       ", "12{Enter}", "12  -  "},  // untouched places stay blank
      {"99", "  ", "a1b2{Enter}", "12"},                  // "9" takes digits only
      {"AA", "  ", "1x2y{Enter}", "xy"},                  // "A" takes letters only
      {"NN", "  ", "-a9{Enter}", "a9"},
      {"XXX", "abc", "{Enter}", "abc"},  // Enter alone keeps the value
      {"XX", "ab", "xyz{Enter}", "xy"},  // typing past the end is refused
  };
  for (const Case& c : cases) {
    std::string var = c.initial;
    Form form = MakeForm();
    // The field is bound to var itself, which Read changes later, so var has to live until the
    // read is over.
    form.Get(5, 10, var, c.picture);
    Keys(c.keys);
    form.Read();
    EXPECT_EQ(var, c.expected) << c.picture << " / " << c.keys;
    // No key may be left over, which shows that the read did not end before the script did.
    EXPECT_EQ(console_.pending(), 0u) << c.picture << " / " << c.keys;
  }
}

TEST_F(FormTest, AFullFieldIsNotLeftByTyping) {
  std::string var = "  ";
  Form form = MakeForm();
  form.Get(1, 1, var);
  Keys("abc");  // no Enter: the read must still be waiting
  // The third letter finds both places taken. If a full field were left by itself, this
  // single-field read would end instead of asking for another key.
  EXPECT_THROW(form.Read(), ScriptExhausted);
}

TEST_F(FormTest, NumbersAreTypedAsPeopleTypeThem) {
  struct Case {
    const char* picture;
    int64_t initial_cents;
    const char* keys;
    int64_t expected_cents;
    const char* shown;  // the field after it was left
  };
  // The first digit typed replaces the old amount, and the point key goes to the decimals, so
  // 100.5 gives 10050 cents. Keys that do not fit are dropped: 7a.x2 is read as 7.2, or 720 cents.
  const Case cases[] = {
      {"9999999.99", 1234, "100{Enter}", 10000, "    100.00"},
      {"9999999.99", 1234, "100.00{Enter}", 10000, "    100.00"},
      {"9999999.99", 1234, "100.5{Enter}", 10050, "    100.50"},
      {"9999999.99", 1234, ".5{Enter}", 50, "      0.50"},
      {"9999999.99", 1234, "-42.1{Enter}", -4210, "    -42.10"},
      {"9999999.99", 1234, "{Enter}", 1234, "     12.34"},
      {"9999999.99", 0, "9999999.99{Enter}", 999999999, "9999999.99"},
      {"9999999.99", 1234, "1-2{Enter}", 1200, "     12.00"},  // a sign only leads
      {"999.99", 500, "7a.x2{Enter}", 720, "  7.20"},
  };
  for (const Case& c : cases) {
    Money value = Money::FromCents(c.initial_cents);
    Form form = MakeForm();
    form.Get(2, 0, value, c.picture);
    Keys(c.keys);
    form.Read();
    EXPECT_EQ(value.cents(), c.expected_cents) << c.picture << " / " << c.keys;
    EXPECT_EQ(screen_.Text(2, 0, static_cast<int>(std::string(c.shown).size())), c.shown) << c.keys;
  }
}

TEST_F(FormTest, WholeNumbersAndTheFirstDigitReplacingTheOldValue) {
  int code = 65;
  double rate = 1.5;
  Form form = MakeForm();
  form.Get(12, 33, code, "999");
  form.Get(13, 33, rate, "99.999");
  // Typing 7 over 65 gives 7, not 765 or 75, since nothing moved the cursor before the first
  // digit.
  Keys("7{Enter}2.125{Enter}");
  form.Read();
  EXPECT_EQ(code, 7);
  EXPECT_DOUBLE_EQ(rate, 2.125);
  EXPECT_EQ(screen_.Text(12, 33, 3), "  7");
  EXPECT_EQ(screen_.Text(13, 33, 6), " 2.125");
}

// A cursor key pressed first turns off the replacing of the old value. Without that the 9 would
// leave 9 instead of 129.
TEST_F(FormTest, MovingBeforeTypingEditsTheNumberInPlace) {
  int n = 123;
  Form form = MakeForm();
  form.Get(0, 0, n, "9999");
  Keys("{End}{Bs}9{Enter}");  // " 123": End goes past the 3, Backspace removes it
  form.Read();
  EXPECT_EQ(n, 129);
}

TEST_F(FormTest, DatesAreTypedIntoTheirMaskAndCheckedOnLeaving) {
  Date d;
  Form form = MakeForm();
  form.Get(4, 20, d);
  EXPECT_EQ(screen_.Text(4, 20, 8), "  /  /  ");
  // Day 32 is refused and the cursor stays, so the next six digits are typed over the same mask
  // and read as 15 January 2026.
  Keys("320126{Enter}150126{Enter}");
  form.Read();
  EXPECT_EQ(d, Date::FromYmd(2026, 1, 15));
  // Stops the test here if nothing was recorded, since the next lines index into the list.
  ASSERT_GE(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Invalid date");
  EXPECT_EQ(messages_.back(), "");  // cleared once the date was put right
  EXPECT_EQ(screen_.Text(4, 20, 8), "15/01/26");
}

TEST_F(FormTest, DatesFollowTheStyleAndABlankDateIsEmpty) {
  hooks_.date_style = DateStyle::kMonthDay;
  Date d = Date::FromYmd(2026, 3, 4);
  Form form = MakeForm();
  form.Get(0, 0, d);
  EXPECT_EQ(screen_.Text(0, 0, 8), "03/04/26");
  Keys("12312{Enter}");  // "12/31/26" once the last digit overwrites the 6
  form.Read();
  EXPECT_EQ(d, Date::FromYmd(2026, 12, 31));

  Form again = MakeForm();
  again.Get(0, 0, d);
  // CtrlY clears from the cursor to the end of the field, which from the first place is the whole
  // date.
  Keys("{CtrlY}{Enter}");
  again.Read();
  EXPECT_TRUE(d.IsEmpty());
}

TEST_F(FormTest, AValueOutsideItsRangeKeepsTheCursorInTheField) {
  int month = 3;
  std::string next = "  ";
  Form form = MakeForm();
  form.Get(6, 10, month, "99").Range(1, 12);
  form.Get(7, 10, next);
  // Both bounds belong to the range, so 12 passes where 0 and 13 are refused. The letters reach
  // the second field only after 12 is accepted.
  Keys("0{Enter}13{Enter}12{Enter}ok{Enter}");
  form.Read();
  EXPECT_EQ(month, 12);
  EXPECT_EQ(next, "ok");
  ASSERT_EQ(messages_.size(), 3u);
  EXPECT_EQ(messages_[0], "RANGE is 1 - 12");
  EXPECT_EQ(messages_[1], "RANGE is 1 - 12");
  EXPECT_EQ(messages_[2], "");
}

TEST_F(FormTest, MoneyAndDateRangesShowTheirBounds) {
  Money m = Money::FromCents(100);
  Form form = MakeForm();
  form.Get(0, 0, m, "9999.99").Range(Money::FromCents(50), Money::FromCents(99950));
  // The refused 0 leaves the read waiting in the field, so Esc is needed to end it.
  Keys("0{Enter}{Esc}");
  form.Read();
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_[0], "RANGE is 0.50 - 999.50");
  EXPECT_EQ(m.cents(), 100);  // Esc gave the old value back

  // Both forms report through the same hook, so the first form's messages must go before
  // messages_[0] is checked again.
  messages_.clear();
  Date d = Date::FromYmd(2026, 1, 1);
  Form dates = MakeForm();
  dates.Get(0, 0, d).Range(Date::FromYmd(2026, 1, 1), Date::FromYmd(2026, 12, 31));
  // These digits are 1 January 2025, a valid date one year below the lower bound, so the range
  // refuses it and not the date check.
  Keys("010125{Enter}{Esc}");
  dates.Read();
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_[0], "RANGE is 01/01/26 - 31/12/26");
}

TEST_F(FormTest, AFailedValidationKeepsTheCursorAndSeesTheNewValue) {
  std::string code = "   ";
  std::vector<std::string> seen;
  Form form = MakeForm();
  // The variable is already set, in capitals by the picture, when the validation runs. Returning
  // false for XYZ keeps the cursor in the field, and abc is typed over it.
  form.Get(3, 3, code, "@!").Valid([&] {
    seen.push_back(code);
    return code == "ABC";
  });
  Keys("xyz{Enter}abc{Enter}");
  form.Read();
  EXPECT_EQ(code, "ABC");
  EXPECT_EQ(seen, (std::vector<std::string>{"XYZ", "ABC"}));
}

TEST_F(FormTest, AValidationMayRewriteItsVariable) {
  std::string code = "    ";
  Form form = MakeForm();
  form.Get(3, 3, code).Valid([&] {
    code = "0042";
    return true;
  });
  Keys("42{Enter}");
  form.Read();
  // The field is drawn again from the variable after the validation, or it would still show the 42
  // that was typed.
  EXPECT_EQ(screen_.Text(3, 3, 4), "0042");
}

TEST_F(FormTest, EnterAndCursorKeysMoveBetweenFields) {
  std::string a = " ", b = " ", c = " ";
  Form form = MakeForm();
  form.Get(1, 0, a);
  form.Get(2, 0, b);
  form.Get(3, 0, c);
  // Up on the first field stays there; Down and Enter go on; leaving the last ends.
  Keys("{Up}1{Down}2{Up}{Up}x{Enter}{Enter}3{Down}");
  // The second Up finds the cursor on the first field already, so x overwrites the 1 there. Two
  // Enters then pass the untouched 2, and Down on the last field ends the read and is the key
  // returned.
  const int key = form.Read();
  EXPECT_EQ(a, "x");
  EXPECT_EQ(b, "2");
  EXPECT_EQ(c, "3");
  EXPECT_EQ(key, kKeyDown);
  EXPECT_EQ(form.last_key(), kKeyDown);
  EXPECT_EQ(form.size(), 0u);  // the fields are gone once the read ends
}

TEST_F(FormTest, PageKeysEndTheReadAtOnceAndEscUndoesTheFieldBeingEdited) {
  struct Case {
    const char* keys;
    int last_key;
    const char* a;
    const char* b;
    bool updated;
  };
  // Esc gives back only the field being edited: after 1{Enter}2{Esc} the 1 stays and the form
  // counts as updated, while the 2 is gone. PgDn and CtrlW keep what was typed in the current
  // field.
  const Case cases[] = {
      {"1{PgDn}", kKeyPgDn, "1", " ", true},
      {"{PgUp}", kKeyPgUp, " ", " ", false},
      {"1{Enter}2{Esc}", kKeyEsc, "1", " ", true},
      {"{Esc}", kKeyEsc, " ", " ", false},
      {"{Enter}{Enter}{Enter}", kKeyEnter, " ", " ", false},
      {"1{CtrlW}", kKeyCtrlW, "1", " ", true},
  };
  for (const Case& c : cases) {
    std::string a = " ", b = " ";
    Form form = MakeForm();
    form.Get(1, 0, a);
    form.Get(2, 0, b);
    // The third field shares b with the second, so leaving all the fields takes three Enters.
    form.Get(3, 0, b);
    Keys(c.keys);
    EXPECT_EQ(form.Read(), c.last_key) << c.keys;
    EXPECT_EQ(a, c.a) << c.keys;
    EXPECT_EQ(b, c.b) << c.keys;
    EXPECT_EQ(form.updated(), c.updated) << c.keys;
    EXPECT_EQ(console_.pending(), 0u) << c.keys;
  }
}

TEST_F(FormTest, EditingKeysInsideAField) {
  struct Case {
    const char* keys;
    const char* expected;
  };
  // End goes one past the last character, so Backspace there removes the O, while Right stops on
  // the last place, where ! replaces it. Insert mode pushes the O out of the full field, and it
  // does not carry over to the next form: the later q overwrites the H.
  const Case cases[] = {
      {"{Right}{Right}{Del}{Enter}", "HELO "},
      {"{Ins}{Right}Z{Enter}", "HZELL"},
      {"{End}{Bs}{Enter}", "HELL "},
      {"{End}{Left}{Left}{Bs}{Enter}", "HELO "},
      {"{Home}{Del}{Del}{Enter}", "LLO  "},
      {"{Right}{Right}{CtrlY}{Enter}", "HE   "},
      {"{Bs}{Left}q{Enter}", "qELLO"},  // nothing before the first place
      {"{Right}{Right}{Right}{Right}{Right}{Right}!{Enter}", "HELL!"},
  };
  for (const Case& c : cases) {
    std::string var = "HELLO";
    Form form = MakeForm();
    form.Get(0, 0, var);
    Keys(c.keys);
    form.Read();
    EXPECT_EQ(var, c.expected) << c.keys;
  }
}

TEST_F(FormTest, InsertModeShiftsOnlyWithinASegmentOfTheMask) {
  std::string code = "1000-10-01";
  Form form = MakeForm();
  form.Get(0, 0, code, "@! NNNN-99-99");
  // The 9 pushes 1000 to 9100 and the last 0 drops off at the dash, so the 10-01 behind it does
  // not move.
  Keys("{Ins}9{Enter}");
  form.Read();
  EXPECT_EQ(code, "9100-10-01");
}

TEST_F(FormTest, LogicalFieldsTakeYesAndNo) {
  bool flag = false;
  Form form = MakeForm();
  form.Get(0, 0, flag);
  EXPECT_EQ(screen_.Text(0, 0, 1), "N");
  // The x is refused and Backspace has nothing to remove, so y still lands in the only place.
  Keys("x{Bs}y{Enter}");
  form.Read();
  EXPECT_TRUE(flag);
  EXPECT_EQ(screen_.Text(0, 0, 1), "Y");
  Form tf = MakeForm();
  // The L picture shows T or F but still takes n for false.
  tf.Get(0, 0, flag, "L");
  EXPECT_EQ(screen_.Text(0, 0, 1), "T");
  Keys("n{Enter}");
  tf.Read();
  EXPECT_FALSE(flag);
}

TEST_F(FormTest, F1CallsTheHelpHookAndTheReadGoesOn) {
  std::string var = "  ";
  Form form = MakeForm();
  form.Get(0, 0, var).Name("VACCNU");
  // The b lands after the a, so the help call left both the typed text and the cursor alone.
  Keys("a{F1}b{Enter}");
  form.Read();
  EXPECT_EQ(var, "ab");
  EXPECT_EQ(helped_, (std::vector<std::string>{"VACCNU"}));
}

TEST_F(FormTest, FieldsShowInTheColourOfTheirDeclaration) {
  std::string var = "ab";
  // The first pair is the standard colour and the second the enhanced one. Foreground 14 on
  // background 1 gives 1 * 16 + 14, or 0x1E.
  screen_.SetColour("7/0,14/1,0");
  Form form = MakeForm();
  form.Get(0, 0, var);
  // Changed after Get, so the checks below fail if the field takes the current colour instead of
  // the one it was declared in.
  screen_.SetColour("2/0,3/0,0");
  EXPECT_EQ(screen_.At(0, 0).attr, 0x07);
  Keys("{Enter}");
  console_.Type("");
  form.Read();
  EXPECT_EQ(console_.presented().At(0, 0).attr, 0x1E);  // enhanced while edited
  EXPECT_EQ(screen_.At(0, 0).attr, 0x07);               // standard afterwards
}

TEST_F(FormTest, AReadWithoutFieldsReturnsAtOnce) {
  Form form = MakeForm();
  // No keys are queued, so asking for even one would throw.
  form.Read();
  EXPECT_FALSE(form.updated());
}

TEST_F(FormTest, TextLongerThanItsTemplateKeepsItsTail) {
  std::string var = "ABCDEFGH";
  Form form = MakeForm();
  form.Get(0, 0, var, "XXXX");
  // Only the first four characters are open to editing: they become wxCD, and EFGH is put back
  // behind them.
  Keys("wx{Enter}");
  form.Read();
  EXPECT_EQ(var, "wxCDEFGH");
}

TEST_F(FormTest, RefusalsGoToTheMessageLineWithoutAHook) {
  hooks_.message = nullptr;
  Date d;
  Form form = MakeForm();
  form.Get(0, 0, d);
  Keys("999999{Enter}{Esc}");
  form.Read();
  // Looks at what the console was last shown, not at screen_, because the text has to be visible
  // while the read waits for the next key.
  EXPECT_EQ(console_.presented().Text(23, 0, 12), "Invalid date");  // seen before Esc
}

}  // namespace
}  // namespace kav
