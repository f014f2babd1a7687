// Every change of the bank list and the cheque-book screen, made whole or
// not at all: each write of the change failing in turn, through the screens'
// own keys, leaves the banking tables as they were or as the unfaulted change
// left them, and the screen says which.
#include <gtest/gtest.h>

#include "banking/banks.h"
#include "banking/cheque_books.h"
#include "banking_fixture.h"
#include "support/screen_change.h"
#include "support/write_sweep.h"

namespace kav {
namespace {

using testing::ScreenChange;

class BankingChangeTest : public BankingTest, public ::testing::WithParamInterface<ScreenChange> {
 protected:
  BankingChangeTest() {
    PutBank(s(), {3, "Main account", "10001001", "1234567", "7654321", -25000, 50000});
    PutBank(s(), {7, "Overdraft", "20001001", "2222222", "1111111", 0, 0});
    PutBook(s(), 3, 1001, 1250);
    PutBook(s(), 3, 2001, 2100);
  }
};

TEST_P(BankingChangeTest, IsAllOrNothing) {
  testing::WriteSweep sweep;
  sweep.root = fx_.dir();
  testing::ExpectAllOrNothing(sweep, [&] { return testing::RunScreenChange(fx_, GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(
    EveryBankingChange, BankingChangeTest,
    ::testing::Values(
        ScreenChange{"AddBank", BANK, "A4{Enter}Loan{Enter}{Enter}20001001{Enter}{Enter}"},
        ScreenChange{"ChangeBank", BANK,
                     "C3{Enter}Head office{CtrlY}{Enter}{Enter}10001002{Enter}{Enter}"},
        ScreenChange{"DeleteBank", BANK, "D7{Enter}"},
        ScreenChange{"AddChequeBook", ENTCHECK, "A7{Enter}1001{Enter}1250{Enter}"},
        // A range inside an unused book deletes the whole book.
        ScreenChange{"DeleteChequeBook", ENTCHECK, "D3{Enter}1100{Enter}1110{Enter}"}),
    testing::ScreenChangeName);

}  // namespace
}  // namespace kav
