// The bank list and the cheque-book screen on a damaged table: they open and
// read on, naming the table once; their changes are refused with that line,
// also a deletion whose search for users of the bank meets a count that hides
// them, and no file changes. The banking reports print what they read and
// then name a damaged table once, in place of the job's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "banking/banks.h"
#include "banking/cheque_books.h"
#include "banking/registers.h"
#include "banking_fixture.h"
#include "ledger/transaction_line.h"
#include "support/damaged_files.h"

namespace kav {
namespace {

class DamagedBankingTest : public BankingTest {
 protected:
  DamagedBankingTest() {
    PutBank(s(), {3, "Main account", "10001001", "1234567", "7654321", 0, 0});
    PutBank(s(), {7, "Overdraft", "20001001", "2222222", "1111111", 0, 0});
    PutBook(s(), 3, 1001, 1250);
    PutBook(s(), 7, 5001, 5100);
  }
};

TEST_F(DamagedBankingTest, TheBankAndChequeBookScreensRefuseChangesOnADamagedTable) {
  struct Case {
    void (*screen)(Session&);
    std::string table;
    const char* options;
  };
  const Case cases[] = {
      {BANK, s().files.BNKFILE, "ACD"},
      {BANK, s().files.ACCFILE, "ACD"},
      {ENTCHECK, s().files.CHKFILE, "AD"},
      {ENTCHECK, s().files.BNKFILE, "AD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const uint32_t count = HeaderCount(fx_.dir(), c.table);
    SetHeaderCount(fx_.dir(), c.table, count - 1);
    const std::string notice = c.table + ".DBF is damaged: 1 records beyond the count - use Repair";
    const auto before = FileBytes(fx_.dir());
    EXPECT_FALSE(Run(c.screen, ""));
    EXPECT_EQ(fx_.Message(), notice);  // as it opens
    for (const char* option = c.options; *option != '\0'; ++option) {
      EXPECT_FALSE(Run(c.screen, std::string(1, *option)));
      EXPECT_EQ(fx_.Message(), notice) << *option;
    }
    EXPECT_FALSE(Run(c.screen, "E3{Enter}"));  // looking still works
    EXPECT_NE(fx_.Message(), notice);
    EXPECT_EQ(ChangedFiles(fx_.dir(), before), std::vector<std::string>{});
    SetHeaderCount(fx_.dir(), c.table, count);
  }
}

TEST_F(DamagedBankingTest, ABankIsNotDeletedWhileItsUsersMayHideBeyondACount) {
  for (const std::string& table : {s().files.TRNFILE, s().files.ATNFILE, s().files.EMPFILE}) {
    SCOPED_TRACE(table);
    {
      Table t = Table::Open(s().dir, table);
      for (int bank : {3, 7}) {
        t.AppendBlank();
        t.SetInt(table == s().files.EMPFILE ? "EMPBANK" : "TRNBANK", bank);
      }
    }
    SetHeaderCount(fx_.dir(), table, 1);  // bank 7's record beyond the count
    const auto before = FileBytes(fx_.dir());
    EXPECT_FALSE(Run(BANK, "D7{Enter}"));
    EXPECT_EQ(fx_.Message(), table + ".DBF is damaged: 1 records beyond the count - use Repair");
    EXPECT_EQ(Banks(s()).size(), 2u);
    EXPECT_EQ(ChangedFiles(fx_.dir(), before), std::vector<std::string>{});
    SetHeaderCount(fx_.dir(), table, 2);
    Table(Table::Open(s().dir, table)).Zap();
  }
}

TEST_F(DamagedBankingTest, TheBankingReportsPrintWhatTheyReadAndNameADamagedTable) {
  {
    Table history = Table::Open(s().dir, s().files.TRNFILE);
    for (const char* ref : {"  1002", "  1003"}) {
      TransactionLine line;
      line.TRNBATCHID = 1;
      line.TRNTYPE = "C";
      line.TRNDATE = Date::FromYmd(2026, 1, 12);
      line.TRNREF = ref;
      line.TRNBANK = 3;
      line.TRNACC = "10001001";
      line.TRNAMT = Money::FromCents(-2500);
      line.AppendTo(history);
    }
  }
  struct Case {
    void (*report)(Session&);
    const char* keys;
    std::string table;
  };
  const char* register_keys = "G{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}C{Enter}";
  const char* unused_keys = "{Enter}{Enter}{Enter}{Enter}Y{Enter}";
  const Case cases[] = {
      {CHKUSREP, register_keys, s().files.TRNFILE},
      {CHKUSREP, register_keys, s().files.BNKFILE},
      {CHKNUREP, unused_keys, s().files.CHKFILE},
      {CHKNUREP, unused_keys, s().files.BNKFILE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    ASSERT_TRUE(Run(c.report, c.keys));
    EXPECT_TRUE(fx_.Message().starts_with("Printed to ")) << fx_.Message();

    const uint32_t count = HeaderCount(fx_.dir(), c.table);
    SetHeaderCount(fx_.dir(), c.table, count - 1);
    const auto before = FileBytes(fx_.dir());
    const std::filesystem::path last_job = s().printer.last_job();
    ASSERT_TRUE(Run(c.report, c.keys));
    EXPECT_EQ(fx_.Message(), c.table + ".DBF is damaged: 1 records beyond the count - use Repair");
    EXPECT_NE(s().printer.last_job(), last_job);  // printed from what it read
    EXPECT_EQ(ChangedFiles(fx_.dir(), before), std::vector<std::string>{});
    SetHeaderCount(fx_.dir(), c.table, count);
  }
}

}  // namespace
}  // namespace kav
