// A ledger for the banking screens' tests: a small chart with asset,
// liability and expense accounts, and a screen run on a key script that may
// stop it half-way.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/bank_records.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/headless_console.h"
#include "support/chart.h"
#include "support/ledger_fixture.h"

namespace kav {

class BankingTest : public ::testing::Test {
 protected:
  BankingTest() {
    PutChart(s(), {{"1000    ", "ASSETS", "E"},
                   {"10001001", "Current account", "A"},
                   {"10001002", "Savings account", "A"},
                   {"2000    ", "LIABILITIES", "E"},
                   {"20001001", "Overdraft", "L"},
                   {"50001001", "Film stock", "E"}});
  }

  Session& s() { return fx_.s(); }

  // Runs a screen on the keys typed so far. True when it returned; false when
  // the keys ran out first, leaving the screen as it was at that moment.
  bool Run(void (*screen)(Session&), std::string_view keys) {
    fx_.Keys(keys);
    return fx_.RunScreen([&] { screen(s()); });
  }

  LedgerFixture fx_;
};

}  // namespace kav
