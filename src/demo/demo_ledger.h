// The demo ledger that kav-setup --demo makes: a production company's books
// with every screen and report given something to show. A monthly calendar
// of 12 periods whose first periods are closed and whose open period holds
// the day it is made; the chart in both charts; two banks with cheque books;
// posted, closed and open batches of the four kinds; period balances.
#pragma once

#include <cstdint>
#include <string>

#include "platform/storage/data_dir.h"
#include "platform/values/date.h"

namespace kav {

inline constexpr int kDemoClosedPeriods = 5;
inline constexpr int64_t kDemoLines = 600;
// 20,000,000 lines of 88 bytes are 1.76 GB of TRN001.DBF, within the 2 GiB a
// table may hold (TableImage::kMaxFileSize, docs/design.md).
inline constexpr int64_t kMaxDemoLines = 20'000'000;
// Up to this many lines the history goes through the posting functions
// batch by batch; a longer one is appended in bulk.
inline constexpr int64_t kDemoPostedLines = 2'000;

struct DemoOptions {
  // Lines of history in the closed periods (TRNFILE also holds the lines of
  // the open period's closed batches), 0 to kMaxDemoLines.
  int64_t lines = kDemoLines;
  // About this many chart records: the demo's chart grown under its revenue,
  // cost and overhead headings, the history spread over the added accounts
  // (demo_chart_size.h). 0, or no more than the demo's own chart, keeps it.
  int64_t accounts = 0;
  // The manager's password, up to 8 capitals and digits; only its salted
  // hash is stored. Required.
  std::string manager_password;
  // The day the ledger is made on, which lies in its open period; the
  // empty date is today by the machine's clock.
  Date today;
  enum class History { kAuto, kThroughPosting, kBulk };
  History history = History::kAuto;
};

struct DemoResult {
  bool ok = false;
  std::string message;  // why no ledger was made, one line; empty when ok
};

// Makes the demo ledger in `dir`, which kav-setup has laid down and which
// holds no ledger yet. All or nothing: on a refusal or a failure the
// directory is left as it was, with the reason in the result.
DemoResult MakeDemoLedger(const DataDir& dir, const DemoOptions& options);

// A new manager password: 8 characters drawn from the capitals and digits
// (without I, O, 0 and 1, which are easily misread) by libsodium's
// randombytes. Throws KavError when libsodium cannot start.
std::string RandomManagerPassword();

}  // namespace kav
