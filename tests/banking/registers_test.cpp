// The cheque and deposit registers: which lines each selects (open batches,
// payroll cheques, ranges), the cheque numbers normalised so that the same
// digits sort together, the three orders, the bank totals and grand total,
// the form-feed rules, and a page compared row by row with a golden copy.
#include "banking/registers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "banking_fixture.h"
#include "ledger/transaction_line.h"
#include "platform/values/text.h"
#include "printed_pages.h"

namespace kav {
namespace {

// One ledger line as a test writes it down. The amount is signed cents: the cheques and payroll
// lines drawn on a bank are negative and the deposits positive. Bank 0 stands for a line on no
// bank at all, which Put books to another account.
struct Line {
  const char* table;  // "TRN" history, "ATN" open batches
  const char* type;
  int bank;
  const char* ref;
  Date date;
  const char* narr1;
  const char* narr2;
  int64_t cents;
};

// The fixture lists banks 1 and 2 and nothing else. Tests that use bank 3 or 4 therefore also run
// the registers on lines whose bank has no entry in the list.
class RegistersTest : public BankingTest {
 protected:
  RegistersTest() {
    PutBank(s(), {1, "Main account", "10001001", "", "", 0, 0});
    PutBank(s(), {2, "Overdraft", "20001001", "", "", 0, 0});
  }
  // Appends one line to the history or to the open batches, opening the table afresh on each call.
  // Lines land in call order, so a test can store them in a different order from the one it
  // expects in print.
  void Put(const Line& l) {
    TransactionLine line;
    line.TRNBATCHID = 1;
    line.TRNTYPE = l.type;
    line.TRNDATE = l.date;
    line.TRNREF = l.ref;
    line.TRNBANK = l.bank;
    line.TRNNARR1 = l.narr1;
    line.TRNNARR2 = l.narr2;
    // Every bank line gets the same account, even for bank 2, whose own account is 20001001. The
    // tests that expect lines under bank 2 thus depend on TRNBANK, not on the account.
    line.TRNACC = l.bank > 0 ? "10001001" : "50001001";
    line.TRNAMT = Money::FromCents(l.cents);
    // The table name is turned into a std::string because comparing two char pointers would
    // compare addresses. Anything other than "ATN" goes to the history.
    const std::string& name = std::string(l.table) == "ATN" ? s().files.ATNFILE : s().files.TRNFILE;
    Table t = Table::Open(s().dir, name);
    line.AppendTo(t);
  }
  // The rows of the printed lines: those holding a date, bank lines and
  // totals, without the page headings.
  std::vector<std::string> Listed() {
    std::vector<std::string> rows;
    for (const std::string& row : AllPrinted(s())) {
      // A row counts as a ledger line when it starts like 05/01/26, with slashes at offsets 2 and
      // 5. The heading "DATE 01/01/26 to 31/12/26" has a T at offset 2 and is dropped. The size
      // test comes first so that short rows are not indexed. The first 40 columns hold date,
      // reference and first narration; the second narration and the amount are cut off.
      if (row.size() > 8 && row[2] == '/' && row[5] == '/')
        rows.push_back(std::string(TrimRight(row.substr(0, 40))));
    }
    return rows;
  }
  // Looks in the work directory, not in the data directory that holds the ledger tables and the
  // printouts.
  bool WorkFilesLeft() {
    return s().work_dir.Exists("TEMP", ".IDX") || s().work_dir.Exists("TEMP", ".DBF") ||
           s().work_dir.Exists("TEMP1", ".DBF");
  }
  static Date D(int day) { return Date::FromYmd(2026, 1, day); }
};

TEST_F(RegistersTest, TheChequeRegisterMatchesTheGoldenCopyRowByRow) {
  s().CHK_ID = "Cheque";
  s().COMNAME = "Quill Films";
  s().PAGELEN = 20;  // a new page once the line counter passes 12
  s().PRED = "\x1b[R";
  s().PGRN = "\x1b[G";
  s().PBLU = "\x1b[B";
  s().PBLK = "\x1b[K";
  Put({"TRN", "C", 1, "  1002", D(12), "Studio rent", "January", -25000});
  // The other side of the entry above: same reference, opposite amount, no bank.
  Put({"TRN", "C", 0, "  1002", D(12), "Studio rent", "January", 25000});
  Put({"TRN", "C", 1, "1002  ", D(14), "Film stock", "Reel 4", -8000});      // left-aligned
  Put({"ATN", "C", 1, "  1001", D(10), "Caterers", "Shoot day 1", -12050});  // an open batch
  Put({"TRN", "C", 1, "  1003", D(20), "Lighting hire", "", -30000});
  Put({"TRN", "C", 1, "  1004", D(21), "Grip truck", "Week 3", -4500});
  Put({"TRN", "C", 2, "  5001", D(15), "Insurance", "Q1", -100000});
  Put({"TRN", "c", 3, "  7001", D(15), "Old bank", "", -700});  // a bank no longer listed
  Put({"TRN", "D", 2, "DE0001", D(15), "Takings", "", 50000});
  Put({"TRN", "R", 2, "  9001", D(15), "Wages  SMITHJ", "CHEQUE", -90000});
  // G and its Enter choose the kind of cheque. The next six Enters accept the bank range, the
  // reference range and one more pair as offered, and C picks the order by cheque number.
  ASSERT_TRUE(Run(CHKUSREP, "G{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}C{Enter}"));
  ExpectRows(AllPrinted(s()), Golden("cheque_register.txt"));
  EXPECT_FALSE(WorkFilesLeft());
}

// The four lines give bank 1 a different sequence in each order, so no order can pass for another.
// Bank 2 is stored first but must print last: its Alpha follows Charlie in order A, and its 3
// January follows 5 January in order D.
TEST_F(RegistersTest, TheThreeOrdersSortWithinEachBank) {
  Put({"TRN", "C", 2, "  2001", D(3), "Alpha", "", -100});
  Put({"TRN", "C", 1, "  1003", D(1), "Bravo", "", -200});
  Put({"TRN", "C", 1, "  1001", D(5), "Charlie", "", -300});
  Put({"ATN", "C", 1, "  1002", D(2), "Alpha", "", -400});
  const std::string form = "G{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
  struct Case {
    char order;
    std::vector<std::string> refs;  // in the order printed
  };
  for (const Case& c :
       {Case{'A', {"1002", "1003", "1001", "2001"}}, Case{'C', {"1001", "1002", "1003", "2001"}},
        Case{'D', {"1003", "1002", "1001", "2001"}}}) {
    SCOPED_TRACE(c.order);
    // Without this the rows of the previous order would be read back together with the new ones.
    std::filesystem::remove_all(s().dir.root() / "PRINTOUT");
    ASSERT_TRUE(Run(CHKUSREP, form + c.order + "{Enter}"));
    std::vector<std::string> refs;
    // The date takes columns 0 to 7 and the six-character reference starts at 9, so the four
    // digits of "  1002" start at 11.
    for (const std::string& row : Listed()) refs.push_back(row.substr(11, 4));
    EXPECT_EQ(refs, c.refs);
  }
}

TEST_F(RegistersTest, PayrollChequesComeFromTheHistoryAndKeepToTheEmployeeRange) {
  // As the payroll module writes them: the employee key from the 8th
  // character of both narrations.
  Put({"TRN", "R", 1, "  9001", D(5), "Wages  ADAMS", "CHEQUE ADAMS", -1000});
  Put({"TRN", "R", 1, "  9002", D(5), "Wages  BAKER", "CHEQUE BAKER", -2000});
  Put({"TRN", "R", 1, "  9003", D(5), "Wages  CLARK", "CHEQUE CLARK", -3000});
  // This line and the next three each miss one condition for a payroll cheque: a second narration
  // that starts with CHEQUE, a bank other than 0, a place in the history instead of an open batch,
  // and type R.
  Put({"TRN", "R", 1, "  9004", D(5), "Wages  DAVIS", "TRANSFER DAVIS", -4000});
  Put({"TRN", "R", 0, "  9001", D(5), "Wages  ADAMS", "CHEQUE ADAMS", 1000});
  Put({"ATN", "R", 1, "  9005", D(5), "Wages  EVANS", "CHEQUE EVANS", -5000});
  Put({"TRN", "C", 1, "  1001", D(5), "Ledger cheque", "", -6000});
  const std::string form = "P{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
  ASSERT_TRUE(Run(CHKUSREP, form + "{Enter}{Enter}C{Enter}"));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"05/01/26   9001 Wages  ADAMS",
                                                "05/01/26   9002 Wages  BAKER",
                                                "05/01/26   9003 Wages  CLARK"}));
  std::filesystem::remove_all(s().dir.root() / "PRINTOUT");
  // The lower bound is typed in small letters and printed as BAK. ADAMS sorts before it, BAKER
  // after it, and CLARK equals the upper bound and is still listed.
  ASSERT_TRUE(Run(CHKUSREP, form + "bak{Enter}{CtrlY}CLARK{Enter}A{Enter}"));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"05/01/26   9002 Wages  BAKER",
                                                "05/01/26   9003 Wages  CLARK"}));
  const std::vector<std::string> rows = AllPrinted(s());
  EXPECT_EQ(rows[5], "DATE 01/01/26 to 31/12/26    EMPLOYEE BAK    to CLARK");
  // BAKER's -20.00 and CLARK's -30.00 make -50.00. The grand total is the last row but one,
  // because a rule follows it.
  EXPECT_EQ(rows[rows.size() - 2],
            "                                                          GRANDTOTAL      -50.00");
}

TEST_F(RegistersTest, TheChequeRegisterEjectsEvenWhenNothingIsSelectedTheDepositRegisterNot) {
  Put({"TRN", "C", 1, "  1001", D(5), "Rent", "", -100});
  // Banks 5 to 9 hold nothing, since the one cheque is at bank 1, yet a form feed is still sent.
  ASSERT_TRUE(Run(CHKUSREP, "G{Enter}5{Enter}9{Enter}{Enter}{Enter}{Enter}{Enter}C{Enter}"));
  EXPECT_EQ(AllPrinted(s()), std::vector<std::string>{"[form feed]"});
  std::filesystem::remove_all(s().dir.root() / "PRINTOUT");
  // The deposit form has no kind to choose, so its keys start at the bank range. The ledger holds
  // no deposit, and here not even a form feed may come out.
  ASSERT_TRUE(Run(DEPUSREP, "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}P{Enter}"));
  EXPECT_TRUE(AllPrinted(s()).empty());
  EXPECT_FALSE(WorkFilesLeft());
}

TEST_F(RegistersTest, TheDepositRegisterSelectsReferencesAsTextLettersAndAll) {
  Put({"TRN", "D", 1, "DE0137", D(5), "Banking 05/01", "Receipts", 13700});
  Put({"TRN", "D", 1, "DE0099", D(4), "Banking 04/01", "Receipts", 9900});
  Put({"ATN", "D", 1, "DE0140", D(6), "Banking 06/01", "Receipts", 14000});  // still open
  Put({"TRN", "D", 1, "DE0300", D(7), "Banking 07/01", "Receipts", 30000});
  Put({"TRN", "D", 0, "DE0137", D(5), "Banking 05/01", "Receipts", -13700});
  Put({"TRN", "D", 2, "DE0138", D(9), "Banking 09/01", "Receipts", 1000});
  Put({"TRN", "C", 1, "  1001", D(5), "Rent", "", -100});
  // Typed backwards, with a blank in front: left-justified, then swapped.
  ASSERT_TRUE(Run(DEPUSREP, "{Enter}{Enter} de02{Enter}DE0100{Enter}{Enter}{Enter}P{Enter}"));
  EXPECT_EQ(fx_.At(13, 27, 30), "DEPOSIT DE0100 to DE02");
  // Compared as text, DE0137 lies between DE0100 and DE02 because 1 sorts before 2 at the fourth
  // character; as numbers, 137 would fall outside 2 to 100. DE0099 and DE0300 fall outside either
  // way. The bank 0 line stays out although the range starts at bank 0, while the open batch is
  // included. DE0138 comes last because the bank sorts first.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"05/01/26 DE0137 Banking 05/01",
                                                "06/01/26 DE0140 Banking 06/01",
                                                "09/01/26 DE0138 Banking 09/01"}));
  const std::vector<std::string> rows = AllPrinted(s());
  EXPECT_EQ(rows[4], "BANK  0 to 99     DEPOSIT DE0100 to DE02");
  EXPECT_EQ(rows[7],
            "Date     Deposit Narration1               Narration2                      Amount");
  EXPECT_EQ(rows[10],
            "05/01/26 DE0137 Banking 05/01             Receipts                        137.00");
  // Bank 1 alone: 137.00 + 140.00. The grand total below adds bank 2's 10.00 to reach 287.00.
  EXPECT_EQ(rows[13],
            "                                                               Total      277.00");
  EXPECT_EQ(rows[rows.size() - 2],
            "                                                          GRANDTOTAL      287.00");
  // The form feed follows the closing rule with no line break between them, so both are read back
  // as one row.
  EXPECT_EQ(rows.back(),
            "                                                                     -----------[form "
            "feed]");
}

// Both bounds of the bank range and of the reference range are inside it:
// lines at the first and the last bank, and at the first and the last
// reference, are listed; the banks and references just outside are not.
TEST_F(RegistersTest, EachRangeHoldsBothItsBounds) {
  // Four banks with five cheques and five deposits each put a neighbour just outside both ends of
  // each range. Of the twenty lines of a type, two banks times three references leave six.
  for (int bank = 1; bank <= 4; ++bank) {
    // Line keeps a bare pointer to this text, so the string has to outlive the Put calls of its
    // pass.
    const std::string narration = "Bank " + std::to_string(bank);
    for (const char* ref : {"  1001", "  1002", "  1003", "  1004", "  1005"}) {
      Put({"TRN", "C", bank, ref, D(5), narration.c_str(), "", -100});
    }
    for (const char* ref : {"DE0001", "DE0002", "DE0003", "DE0004", "DE0005"}) {
      Put({"TRN", "D", bank, ref, D(5), narration.c_str(), "", 100});
    }
  }
  struct Case {
    const char* name;
    void (*report)(Session&);
    std::string keys;  // banks 2 to 3, the second reference to the fourth
    std::vector<std::string> listed;
  };
  // The cheque bounds are typed as 1002 and 1004 without the leading blanks of the stored
  // references, and must still match them.
  const Case cases[] = {
      {"cheques",
       CHKUSREP,
       "G{Enter}2{Enter}3{Enter}1002{Enter}1004{Enter}{Enter}{Enter}C{Enter}",
       {"  1002 Bank 2", "  1003 Bank 2", "  1004 Bank 2", "  1002 Bank 3", "  1003 Bank 3",
        "  1004 Bank 3"}},
      {"deposits",
       DEPUSREP,
       "2{Enter}3{Enter}DE0002{Enter}DE0004{Enter}{Enter}{Enter}P{Enter}",
       {"DE0002 Bank 2", "DE0003 Bank 2", "DE0004 Bank 2", "DE0002 Bank 3", "DE0003 Bank 3",
        "DE0004 Bank 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(s().dir.root() / "PRINTOUT");
    ASSERT_TRUE(Run(c.report, c.keys));
    std::vector<std::string> listed;
    // Drops the date and the blank after it, but keeps the two blanks in front of a cheque number.
    for (const std::string& row : Listed()) listed.push_back(row.substr(9));
    EXPECT_EQ(listed, c.listed);
  }
}

TEST_F(RegistersTest, EscOrQuitPrintsNothingAndLeavesNoWorkFile) {
  // This cheque would be selected by the ranges as offered, so an empty printout comes from
  // leaving the form and not from an empty selection.
  Put({"TRN", "C", 1, "  1001", D(5), "Rent", "", -100});
  // The form is left at the first field, after G is typed but not entered, and at the last
  // question by Q and by Esc. A register that ran on regardless would show at least a form feed.
  for (const char* keys :
       {"{Esc}", "G{Esc}", "G{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Q{Enter}",
        "G{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}"}) {
    SCOPED_TRACE(keys);
    ASSERT_TRUE(Run(CHKUSREP, keys));
    EXPECT_TRUE(AllPrinted(s()).empty());
    EXPECT_FALSE(WorkFilesLeft());
  }
}

}  // namespace
}  // namespace kav
