// The import screen on a small ledger: the file picked from the IMPORT
// folder by its number, the review showing each line's proposal and reason,
// confirming the sure ones and two likely ones, applying, and the
// reconciliation opening with the closing balance so that its discrepancy
// reads 0.00; refusals said on the message line with nothing changed.
#include "banking/statement_import_screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "banking/statement_memory.h"
#include "banking_fixture.h"

namespace kav {
namespace {

void PutItem(Session& s, const std::string& file, int bank, std::string_view ref,
             std::string_view narr, Date date, int64_t cents) {
  Table t = Table::Open(s.dir, file, {file});
  t.AppendBlank();
  t.SetInt("BRFBANK", bank);
  t.SetStr("BRFREF", ref);
  t.SetStr("BRFNARR", narr);
  t.SetDate("BRFDATE", date);
  t.SetMoney("BRFAMT", Money::FromCents(cents));
  t.SetBool("BRFPRESENT", false);
}

int PresentedCount(Session& s) {
  int n = 0;
  for (const std::string* name : {&s.files.BRCFILE, &s.files.BRDFILE, &s.files.BRBFILE}) {
    Table t = Table::Open(s.dir, *name);
    for (t.GoTop(); !t.Eof(); t.Skip()) n += t.Bool("BRFPRESENT");
  }
  return n;
}

constexpr const char* kStatement =
    ":20:STMT\r\n:25:200415/1234567\r\n:28C:1/1\r\n:60F:C240229GBP9668,18\r\n"
    ":61:2403010301D150,00NCHK001043//B1\r\n:86:CHEQUE\r\n"
    ":61:2403010301D99,00NCHK1044//B2\r\n:86:CHEQUE\r\n"
    ":61:2403040304C2500,50NTRFDEP17//B3\r\n:86:CASH\r\n"
    ":61:2403050305D89,99NDDTNONREF//B4\r\n:86:City Power monthly\r\n"
    ":62F:C240305GBP12345,67\r\n-\r\n";

class StatementImportScreenTest : public BankingTest {
 protected:
  StatementImportScreenTest() {
    PutBank(s(),
            {1, "Main account", "10001001", "1234567", "200415", -15000 - 9900 - 8999, 250050});
    PutItem(s(), s().files.BRCFILE, 1, "  1043", "Lens hire", Date::FromYmd(2024, 2, 26), -15000);
    PutItem(s(), s().files.BRCFILE, 1, "  1044", "Film stock", Date::FromYmd(2024, 2, 27), -9900);
    PutItem(s(), s().files.BRDFILE, 1, "DEP17", "Takings", Date::FromYmd(2024, 3, 3), 250050);
    PutItem(s(), s().files.BRBFILE, 1, "", "CITY POWER", Date::FromYmd(2024, 3, 1), -8999);
    {
      // The ledger balance the statement closes at once all four clear.
      Table chart = Table::Open(s().dir, s().files.ACCFILE, {s().files.ACCFILE});
      (void)chart.Locate([](const Table& a) { return a.Str("ACCNUMBER") == "10001001"; });
      chart.SetMoney("ACCBAL", Money::FromCents(1234567));
    }
    fx_.WriteFile("IMPORT/march.sta", kStatement);
    s().ACTION = "W";
    s().SCNID = "KI";
  }
};

TEST_F(StatementImportScreenTest, ListsTheFilesAndReviewsEachLineWithItsReason) {
  EXPECT_FALSE(Run(STMTIMP, "{Enter}1{Enter}"));
  EXPECT_NE(fx_.Row(3).find("IMPORT BANK STATEMENT - REVIEW"), std::string::npos);
  EXPECT_NE(fx_.Row(6).find("march.sta  MT940  Bank 01  Closing balance 12,345.67"),
            std::string::npos)
      << fx_.Row(6);
  EXPECT_EQ(fx_.At(8, 1, 77), "> 01/03/24        150.00 C  CHEQUE                 sure      1043");
  EXPECT_EQ(fx_.At(10, 1, 77),
            "  04/03/24      2,500.50 D  CASH                   likely    DEP17");
  EXPECT_EQ(fx_.At(11, 1, 77), "  05/03/24         89.99 C  City Power monthly     likely");
  EXPECT_EQ(fx_.At(16, 2, 76), "Proposal 1 of 1: cheque 1043 26/02/24 150.00 Lens hire");
  EXPECT_EQ(fx_.At(17, 2, 76), "Sure: cheque 1043, amount exact");
  EXPECT_EQ(PresentedCount(s()), 0);
}

TEST_F(StatementImportScreenTest, ConfirmedMatchesApplyAndTheDiscrepancyReadsNil) {
  // S confirms the two cheques, C the deposit and the direct debit, A
  // applies; the reconciliation takes the bank and the closing balance.
  EXPECT_FALSE(Run(STMTIMP, "{Enter}1{Enter}S{Down}{Down}C{Down}CAY{Enter}{Enter}{Enter}"));
  EXPECT_EQ(PresentedCount(s()), 4);
  EXPECT_EQ(Banks(s())[0].unpresented_cheques, 0);
  EXPECT_EQ(Banks(s())[0].unpresented_deposits, 0);
  EXPECT_NE(fx_.Row(3).find("RECONCILIATION"), std::string::npos);
  EXPECT_EQ(fx_.At(13, 64, 13), "    12,345.67");
  EXPECT_EQ(fx_.At(14, 45, 32), "     Discrepancy :          0.00");
}

TEST_F(StatementImportScreenTest, TheSameFileAgainShowsItsLinesApplied) {
  EXPECT_FALSE(Run(STMTIMP, "{Enter}1{Enter}SAY{Enter}{Enter}{Enter}"));
  ASSERT_EQ(PresentedCount(s()), 2);
  EXPECT_FALSE(Run(STMTIMP, "{Enter}1{Enter}"));
  EXPECT_NE(fx_.Row(3).find("REVIEW"), std::string::npos);
  EXPECT_EQ(fx_.At(8, 52, 9), "applied");
  EXPECT_EQ(fx_.At(9, 52, 9), "applied");
  EXPECT_EQ(fx_.At(10, 52, 9), "likely");
}

TEST_F(StatementImportScreenTest, AnItemIsConfirmedForOneLineOnly) {
  // A second deposit line of the same amount and reference.
  fx_.WriteFile("IMPORT/march.sta",
                ":20:S\r\n:25:1234567\r\n:61:2403040304C2500,50NTRFDEP17//B3\r\n"
                ":61:2403040304C2500,50NTRFDEP17//B9\r\n-\r\n");
  EXPECT_FALSE(Run(STMTIMP, "{Enter}1{Enter}C{Down}C"));
  EXPECT_EQ(fx_.Message(), "Item confirmed for line 1 already");
  EXPECT_EQ(fx_.At(9, 52, 9), "likely");
}

TEST_F(StatementImportScreenTest, AnUnmatchedLineBecomesAnOpenJournalBatch) {
  fx_.WriteFile("IMPORT/march.sta",
                ":20:S\r\n:25:1234567\r\n:61:2403050305D4,25NCHGNONREF\r\n:86:ACCOUNT FEE\r\n"
                ":61:2403050305D1,10NCHGNONREF\r\n:86:ACCOUNT FEE\r\n-\r\n");
  // J, the batch number offered, the first line's account, Enter to give the
  // second the same, and Y.
  EXPECT_FALSE(Run(STMTIMP, "{Enter}1{Enter}J{Enter}50001001{Enter}{Enter}Y{Enter}"));
  EXPECT_EQ(fx_.Message(), "Journal batch 1 made with 2 reference(s), open: close and post it");
  EXPECT_EQ(fx_.At(8, 52, 9), "applied");
  EXPECT_EQ(fx_.At(9, 52, 9), "applied");
  Table atn = Table::Open(s().dir, s().files.ATNFILE);
  EXPECT_EQ(atn.RecCount(), 4u);
  EXPECT_EQ(PresentedCount(s()), 0);
}

TEST_F(StatementImportScreenTest, RefusalsAreSaidOnTheMessageLine) {
  fx_.WriteFile("IMPORT/bad.sta", ":20:X\r\n:25:1234567\r\n:61:241340C1,00NTRF\r\n");
  EXPECT_FALSE(Run(STMTIMP, "{Enter}bad.sta{Enter}"));
  EXPECT_EQ(fx_.Message(), "bad.sta line 3: date 241340 is no date");
  EXPECT_FALSE(Run(STMTIMP, "9{Enter}1{Enter}"));
  EXPECT_EQ(fx_.Message(), "Bank does not exist");
  s().ACTION = "R";
  EXPECT_TRUE(Run(STMTIMP, ""));
  EXPECT_EQ(fx_.Message(), "Action not allowed");
  EXPECT_EQ(PresentedCount(s()), 0);
}

TEST_F(StatementImportScreenTest, AnotherAccountIsUsedOnlyWhenTheUserSaysSo) {
  fx_.WriteFile("IMPORT/march.sta",
                ":20:S\r\n:25:7654321\r\n:61:2403010301D150,00NCHK001043//B1\r\n-\r\n");
  EXPECT_FALSE(Run(STMTIMP, "{Enter}1{Enter}N{Enter}"));
  EXPECT_NE(fx_.Row(3).find("SELECT BANK AND FILE"), std::string::npos);
  EXPECT_FALSE(Run(STMTIMP, "{Enter}1{Enter}Y{Enter}"));
  EXPECT_NE(fx_.Row(3).find("REVIEW"), std::string::npos);
}

TEST_F(StatementImportScreenTest, ACsvExportIsReadAfterItsLayoutIsAsked) {
  fx_.WriteFile(
      "IMPORT/march.csv",
      "Date;Text;Out;In\r\n01.03.2024;Cheque 1043;150,00;\r\n04.03.2024;DEP17;;2.500,50\r\n");
  // Yes to CSV; the layout: ';' ',' skip 1, date 1 DD.MM.YYYY, amount 0,
  // debit 3, credit 4, reference 2, cheque 0, text 2.
  EXPECT_FALSE(Run(STMTIMP,
                   "{Enter}1{Enter}Y{Enter};{Enter},{Enter}1{Enter}1{Enter}DD.MM.YYYY{Enter}"
                   "0{Enter}3{Enter}4{Enter}2{Enter}0{Enter}2{Enter}"));
  EXPECT_NE(fx_.Row(3).find("REVIEW"), std::string::npos) << fx_.Message();
  EXPECT_EQ(fx_.At(9, 52, 9), "likely");
  EXPECT_TRUE(LoadCsvLayout(s().dir, CsvLayoutTableName(s().PROJID), 1).has_value());
}

TEST_F(StatementImportScreenTest, TheListScrollsAPageAtATime) {
  std::string sta = ":20:S\r\n:25:1234567\r\n";
  for (int i = 1; i <= 12; ++i) {
    sta += ":61:240305C" + std::to_string(i) + ",00NTRFNONREF\r\n:86:LINE " + std::to_string(i) +
           "\r\n";
  }
  fx_.WriteFile("IMPORT/march.sta", sta + "-\r\n");
  // Eight rows show; Down past the eighth brings the ninth to the last row.
  EXPECT_FALSE(Run(STMTIMP, "{Enter}1{Enter}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}"));
  EXPECT_EQ(fx_.At(15, 1, 40), "> 05/03/24          9.00 D  LINE 9");
  EXPECT_EQ(fx_.At(8, 1, 40), "  05/03/24          2.00 D  LINE 2");
  EXPECT_NE(fx_.Row(21).find("Line 9 of 12"), std::string::npos);
  EXPECT_FALSE(Run(STMTIMP, "{Enter}1{Enter}{PgDn}{PgDn}"));
  EXPECT_EQ(fx_.At(15, 1, 40), "> 05/03/24         12.00 D  LINE 12");
  EXPECT_FALSE(Run(STMTIMP, "{Enter}1{Enter}{End}{Home}"));
  EXPECT_EQ(fx_.At(8, 1, 40), "> 05/03/24          1.00 D  LINE 1");
}

TEST_F(StatementImportScreenTest, ACsvExportWithALongNameIsStillOfferedAsCsv) {
  // Its refusal is shortened to fit the message line; the screen must still
  // know the file wants a CSV layout, not a change of one.
  fx_.WriteFile("IMPORT/harbour-bank-operating-account-march-2024.csv",
                "Date;Text;Out;In\r\n04.03.2024;DEP17;;2.500,50\r\n");
  // Listed first, before march.sta.
  EXPECT_FALSE(Run(STMTIMP, "{Enter}1{Enter}"));
  EXPECT_NE(fx_.Row(21).find("Not OFX, camt.053 or MT940: read it as CSV? (Y/N)"),
            std::string::npos)
      << fx_.Row(21);
}

TEST_F(StatementImportScreenTest, APathThatIsNoFileIsRefusedWithoutWaitingOnIt) {
  // A named pipe typed as the file: refused, never opened, for nothing may
  // ever write to it. The writer here gives any reader a CSV line, so that
  // a screen that opened it would ask about a CSV layout instead of waiting.
  const std::filesystem::path pipe = s().dir.root() / "IMPORT" / "pipe.csv";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    while (!done) {
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        (void)!::write(fd, "04.03.2024;DEP17;;2.500,50\n", 27);
        ::close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  EXPECT_FALSE(Run(STMTIMP, "{Enter}" + pipe.string() + "{Enter}"));
  done = true;
  writer.join();
  EXPECT_EQ(fx_.Message(), "pipe.csv line 1: cannot be read");
  EXPECT_EQ(fx_.Row(21).find("CSV layout"), std::string::npos) << fx_.Row(21);
}

TEST_F(StatementImportScreenTest, AWrongCsvLayoutCanBeChanged) {
  fx_.WriteFile("IMPORT/march.csv", "Date;Text;Out;In\r\n04.03.2024;DEP17;;2.500,50\r\n");
  CsvMapping wrong;
  wrong.date_column = 2;
  wrong.debit_column = 3;
  wrong.credit_column = 4;
  wrong.reference_column = 2;
  SaveCsvLayout(s().dir, CsvLayoutTableName(s().PROJID), 1, wrong);
  EXPECT_FALSE(Run(STMTIMP, "{Enter}1{Enter}"));
  EXPECT_EQ(fx_.Message(), "march.csv line 2: date \"DEP17\" is no date of DD.MM.YYYY");
  EXPECT_NE(fx_.Row(21).find("Change the CSV layout of bank 01? (Y/N)"), std::string::npos);
  // Y, then the date in column 1; the other fields as they were.
  EXPECT_FALSE(Run(STMTIMP,
                   "{Enter}1{Enter}Y{Enter}{Enter}{Enter}{Enter}1{Enter}{Enter}{Enter}"
                   "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}1{Enter}"));
  EXPECT_NE(fx_.Row(3).find("REVIEW"), std::string::npos) << fx_.Message();
  EXPECT_EQ(LoadCsvLayout(s().dir, CsvLayoutTableName(s().PROJID), 1)->date_column, 1);
}

}  // namespace
}  // namespace kav
