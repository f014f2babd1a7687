// A ledger for the entry tests: the ledger fixture with the small chart (two
// headings and four accounts, chart.h), and the helpers of ledger_records.h
// that put batches and lines into the tables, read them back as plain
// values, and snapshot the data directory's files to prove a failed change
// left them as they were.
#pragma once

#include <gtest/gtest.h>

#include "ledger/account_code.h"
#include "platform/terminal/headless_console.h"
#include "support/chart.h"
#include "support/ledger_fixture.h"
#include "support/ledger_records.h"

namespace kav {

class EntryFixture : public LedgerFixture, public LedgerRecords {
 public:
  EntryFixture() : LedgerRecords(s(), dir()) { PutChart(s(), SmallChart()); }
  using LedgerRecords::Open;
};

}  // namespace kav
