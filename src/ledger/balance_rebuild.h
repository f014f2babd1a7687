// The rebuild of balances from the transaction history: every chart balance
// and every period-balance row worked out again from the lines of the posted
// batches, by the rules posting and end of period follow.
//
// Invariants, and the one function that keeps each:
//  - a line moves each distinct chart record above it once and stops at the
//    first that is missing, by posting's own chart-side rule (PostToChart,
//    asked once per account by RebuildBalances);
//  - the balances are cumulative: the row of closed period n holds every
//    posted line dated up to PEREND(n), a line dated before the calendar is
//    in every period from 1 on, a line dated after the open period in the
//    current balances only; the "----P&LA" row is the sum CountsInProfit
//    admits, as end of period writes it (RebuildBalances);
//  - the open period has no period-balance rows (RebuildBalances);
//  - the history is read once, whatever the number of periods, and a table
//    whose figures are already right is not written (RebuildBalances);
//  - the whole rebuild is one change (RebuildBalances, in a kav::Transaction);
//  - nothing is worked out from a damaged table (RebuildBalances refuses one
//    of RebuildReads that lists damage before it writes anything).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/file_set.h"
#include "ledger/periods.h"
#include "platform/storage/data_dir.h"
#include "platform/values/date.h"

namespace kav {

// What the rebuild tells its screen while it works.
struct RebuildProgress {
  // A closed period whose balances are being written: its number and days.
  std::function<void(int n, Date begin, Date end)> period;
  // The chart record or line account being worked on, now and then.
  std::function<void(std::string_view code)> account;
  // A line left out or counted out of its period, one sentence each.
  std::function<void(std::string_view note)> note;
};

struct RebuiltBalances {
  int closed_periods = 0;            // periods that got period-balance rows
  int lines_counted = 0;             // lines of posted batches in the balances
  int notes_given = 0;               // notes given to the screen, all told
  std::vector<std::string> notes;    // the first kMaxKeptNotes of them
  std::vector<std::string> widened;  // tables given wider balance fields first
  bool chart_changed = false;        // some ACCBAL was not what the history gives
  bool periods_changed = false;      // ABLFILE was not what the history gives
  static constexpr size_t kMaxKeptNotes = 1000;
};

// The tables the rebuild reads, the system table first: each must open sound
// for the rebuild to start.
std::vector<std::string> RebuildReads(const FileNames& files);

// Works out ACCBAL of every record of ACCFILE and the rows of ABLFILE from
// the lines of TRNFILE whose batch is posted, for the ledger whose system
// record is `PROJID` and whose calendar is `cal`, and writes them, as one
// change that first gives a ledger of narrow balance fields the wide ones
// (BringLayoutsUpToDate). Lines whose batch is not in BATFILE are left out,
// and a line whose account, sub-heading or heading is missing stops there,
// each with a note; so is every line counted outside its own period, its
// date in `style`. Throws KavError, with every table as it was, when a
// table cannot be read or written, when one of RebuildReads lists damage
// (Table::Problems: records its count hides or lacks), or when the ledger
// has no system record.
RebuiltBalances RebuildBalances(const DataDir& dir, const FileNames& files, const Calendar& cal,
                                int PROJID, DateStyle style, const RebuildProgress& progress = {});

}  // namespace kav
