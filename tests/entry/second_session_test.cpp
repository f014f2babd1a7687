// A second session on the same data directory changes the ledger between a
// screen's own check and the change it leads to: posting, end of period,
// creating and closing a batch and saving a reference look again once their
// change has begun, refuse with the screen's message, and change nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "entry/batch_register.h"
#include "entry/end_of_period.h"
#include "entry/journals.h"
#include "entry/posting.h"
#include "ledger/periods.h"
#include "platform/terminal/headless_console.h"
#include "platform/values/clock.h"
#include "support/posting_fixture.h"

namespace kav {
namespace {

class SecondSessionTest : public ::testing::Test {
 protected:
  SecondSessionTest()
      : other_(fx_.dir(), std::make_unique<HeadlessConsole>(),
               std::make_unique<FixedClock>(Date::FromYmd(2026, 2, 5), "10:31:00")) {
    other_.cal = s().cal;
    other_.TASKDATE = "05/02/26";
    other_.CURPERIOD = 2;
    other_.ACTION = "W";
  }
  Session& s() { return fx_.s(); }

  // A closed journal batch of one entry.
  void ClosedJournal(int id) {
    fx_.Batch(id, "J", true);
    fx_.Line(Trn(id, "J", "J1", "10001001", M("100.00")));
    fx_.Line(Trn(id, "J", "J1", "50001001", M("-100.00")));
  }

  // Runs end of period with the session date in February, `meanwhile` done
  // by the other session between the two questions; returns the message and
  // checks that nothing changed after `meanwhile`.
  std::string EndOfPeriodWhile(const std::function<void()>& meanwhile) {
    s().CURPERIOD = 2;
    s().TASKDATE = DTOC(PERBEGIN(s().cal, 2) + 4, s().date_style);
    std::map<std::string, std::string> before;
    fx_.Keys("Y{Enter}");
    fx_.Then([&] {
      meanwhile();
      before = fx_.Snapshot();
    });
    fx_.Keys("Y{Enter}");
    ENDPERP(s());
    EXPECT_EQ(fx_.console().pending(), 0u);
    EXPECT_EQ(fx_.ChangedSince(before), std::vector<std::string>{});
    return fx_.Message();
  }

  PostingFixture fx_;
  Session other_;  // the other program on the same ledger
};

TEST_F(SecondSessionTest, PostingABatchTheOtherSessionHasJustPostedIsRefused) {
  ClosedJournal(3);
  PostingScreen screen(s());
  ASSERT_TRUE(screen.VBATNUM(3));  // the screen's own check passes
  {
    PostingTables t = PostingTables::Open(other_);
    ASSERT_FALSE(PostBatch(other_, t, 3, Date::FromYmd(2026, 1, 15)).refusal);
  }
  const auto before = fx_.Snapshot();
  screen.Post(3);
  EXPECT_EQ(fx_.Message(), "Batch has already been posted");
  EXPECT_EQ(fx_.ChangedSince(before), std::vector<std::string>{});
  EXPECT_EQ(fx_.Balance("10001001"), M("100.00"));  // posted once
  EXPECT_EQ(fx_.System().SYSUNPOST, 0);
}

TEST_F(SecondSessionTest, EndOfPeriodLooksAgainAfterItsQuestions) {
  EXPECT_EQ(
      EndOfPeriodWhile([this] { ASSERT_FALSE(ClosePeriod(other_, other_.CURPERIOD).refusal); }),
      "Cannot Close until date is in next period");
  EXPECT_EQ(fx_.System().SYSLPDATE, Date::FromYmd(2026, 2, 28));  // one period closed
  EXPECT_EQ(fx_.Count(s().files.ABLFILE), 1);                     // one "----P&LA" row
}

TEST_F(SecondSessionTest, EndOfPeriodRefusesABatchMadeWhileItAsked) {
  EXPECT_EQ(EndOfPeriodWhile([this] {
              Table batches = Table::Open(other_.dir, other_.files.BATFILE, {other_.files.BATFILE});
              ASSERT_FALSE(
                  CreateBatch(other_, batches, 9, "J", Date::FromYmd(2026, 2, 5), other_.CHK_ID));
            }),
            "Cannot Continue as there are unposted batches");
  EXPECT_EQ(fx_.System().SYSLPDATE, Date::FromYmd(2026, 1, 31));
}

TEST_F(SecondSessionTest, ClosingABatchTheOtherSessionHasJustClosedIsRefused) {
  fx_.AddBatch(3, "J");
  fx_.AddLine(s().files.ATNFILE, 3, "J", "A1", "50001001", Cents(500));
  fx_.AddLine(s().files.ATNFILE, 3, "J", "A1", "10001001", Cents(-500));
  fx_.Remember("J", 3);
  std::map<std::string, std::string> before;
  fx_.Keys("Q");  // asks "Close Batch (Y/N) ?"
  fx_.Then([&] {
    BatchTables t = BatchTables::Open(other_);
    ASSERT_FALSE(CloseBatch(other_, t.batches, t.lines, 3));
    before = fx_.Snapshot();
  });
  fx_.Keys("Y{Enter}");
  BatchScreen::Hooks hooks;
  hooks.enter = [](BatchScreen&) {};
  BatchScreen screen(s(), "J", std::move(hooks));
  screen.Run();
  EXPECT_EQ(fx_.Message(), "Batch has been closed");
  EXPECT_EQ(fx_.ChangedSince(before), std::vector<std::string>{});
  EXPECT_EQ(fx_.History().size(), 2u);
}

TEST_F(SecondSessionTest, CreatingABatchTheOtherSessionHasJustCreatedIsRefused) {
  std::map<std::string, std::string> before;
  std::string message;
  std::vector<std::string> changed;
  fx_.Keys("M9{Enter}");  // "New batch"
  fx_.Keys("A");
  fx_.Then([&] {
    message = fx_.Message();
    changed = fx_.ChangedSince(before);
  });
  fx_.Keys("QN{Enter}");  // the batch is the other session's, and open
  BatchScreen::Hooks hooks;
  bool entered = false;
  hooks.enter = [&entered](BatchScreen&) { entered = true; };
  // Asked on Accept once the number was found free, before the batch is made.
  hooks.ready = [&](BatchScreen&) {
    Table batches = Table::Open(other_.dir, other_.files.BATFILE, {other_.files.BATFILE});
    EXPECT_FALSE(CreateBatch(other_, batches, 9, "J", Date::FromYmd(2026, 2, 5), other_.CHK_ID));
    before = fx_.Snapshot();
    return true;
  };
  BatchScreen screen(s(), "J", std::move(hooks));
  screen.Run();
  EXPECT_EQ(message, "Batch number in use");
  EXPECT_EQ(changed, std::vector<std::string>{});
  EXPECT_FALSE(entered);
  ASSERT_EQ(fx_.Batches().size(), 1u);  // made once, by the other session
  EXPECT_EQ(fx_.Batches()[0].date, Date::FromYmd(2026, 2, 5));
  EXPECT_EQ(fx_.System().SYSUNPOST, 1);
}

TEST_F(SecondSessionTest, SavingAReferenceOfABatchTheOtherSessionHasJustClosedIsRefused) {
  fx_.AddBatch(3, "J");
  fx_.AddLine(s().files.ATNFILE, 3, "J", "A1", "50001001", Cents(500));
  fx_.AddLine(s().files.ATNFILE, 3, "J", "A1", "10001001", Cents(-500));
  fx_.Remember("J", 3);
  std::map<std::string, std::string> before;
  std::string message;
  std::vector<std::string> changed;
  fx_.Keys("A");           // batch 3 accepted while open
  fx_.Keys("j2{Enter}A");  // a new reference J2: add
  fx_.Keys("50001001{Enter}{Enter}{Enter}D{Enter}70{Enter}");
  fx_.Keys("10001001{Enter}{Enter}{Enter}C{Enter}70{Enter}");
  fx_.Then([&] {
    BatchTables t = BatchTables::Open(other_);
    ASSERT_FALSE(CloseBatch(other_, t.batches, t.lines, 3));
    before = fx_.Snapshot();
  });
  fx_.Keys("{Esc}Q");  // leave the new line, quit the grid: the save
  fx_.Then([&] {
    message = fx_.Message();
    changed = fx_.ChangedSince(before);
  });
  fx_.Keys("{Esc}Q");  // leave the entry screen and the batch screen
  ASSERT_TRUE(fx_.RunScreen([&] { JOURNAL(s()); }));
  EXPECT_EQ(message, "Batch has been closed");
  EXPECT_EQ(changed, std::vector<std::string>{});
  EXPECT_EQ(fx_.ChangedSince(before), std::vector<std::string>{});
  EXPECT_EQ(fx_.Lines(s().files.ATNFILE).size(), 0u);
  EXPECT_EQ(fx_.History().size(), 2u);  // A1 only, as the other session closed it
}

}  // namespace
}  // namespace kav
