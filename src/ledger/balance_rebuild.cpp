#include "ledger/balance_rebuild.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "ledger/account_code.h"
#include "ledger/balance_width.h"
#include "ledger/layouts.h"
#include "ledger/profit_and_loss.h"
#include "ledger/system_record.h"
#include "platform/dbf_table.h"
#include "platform/error.h"
#include "platform/money.h"
#include "platform/strval.h"
#include "platform/transaction.h"

namespace kav {
namespace {

// How often, in lines, the screen is told the account being worked on.
constexpr int kProgressEvery = 4096;

struct ChartRecord {
  uint32_t recno = 0;
  std::string code;
  std::string type;
};

struct PeriodRow {
  std::string code;
  int period = 0;
  Money value;
  bool operator==(const PeriodRow&) const = default;
};

// The chart in account order, and where each code is: the first record in
// that order, which is the one a seek finds.
struct Chart {
  std::vector<ChartRecord> records;
  std::unordered_map<std::string, int> at;
};

Chart ReadChart(Table& chart) {
  Chart c;
  for (chart.GoTop(); !chart.Eof(); chart.Skip()) {
    ChartRecord r{chart.RecNo(), chart.Str("ACCNUMBER"), chart.Str("ACCTYPE")};
    c.at.emplace(r.code, static_cast<int>(c.records.size()));
    c.records.push_back(std::move(r));
  }
  return c;
}

// Whether each batch number is posted; the first record of a number counts.
std::unordered_map<int64_t, bool> ReadBatches(Table& batches) {
  std::unordered_map<int64_t, bool> posted;
  for (batches.GoTop(); !batches.Eof(); batches.Skip()) {
    posted.emplace(batches.Int("BATID"), batches.Bool("BATPOST"));
  }
  return posted;
}

// The ends of the closed periods: period n is closed while PEREND(n) lies
// before the end of the open period. Bounded, so that a calendar that makes
// no progress cannot loop.
std::vector<Date> ClosedPeriodEnds(const Calendar& cal, Date SYSLPDATE) {
  std::vector<Date> ends;
  for (int n = 1; n <= MAXPER + 1; ++n) {
    const Date end = PEREND(cal, n);
    if (end.IsEmpty() || end >= SYSLPDATE) break;
    ends.push_back(end);
  }
  return ends;
}

std::string LineName(uint32_t recno, int64_t batch, Date date, DateStyle style) {
  return "Line " + std::to_string(recno) + " (batch " + std::to_string(batch) + ") of " +
         (date.IsEmpty() ? std::string("no date") : DTOC(date, style));
}

// ACCBAL as stored; a value that cannot be read is never equal to one worked out.
bool SameBalance(const Table& chart, Money value) {
  try {
    return chart.Cents("ACCBAL") == value;
  } catch (const KavError&) {
    return false;
  }
}

std::vector<PeriodRow> ReadPeriodRows(Table& balances, bool& all_visible) {
  std::vector<PeriodRow> rows;
  for (balances.GoTop(); !balances.Eof(); balances.Skip()) {
    rows.push_back({balances.Str("ABLACC"), static_cast<int>(balances.Int("ABLPER")),
                    balances.Cents("ABLV")});
  }
  all_visible = rows.size() == balances.RecCount();
  return rows;
}

}  // namespace

RebuiltBalances RebuildBalances(const DataDir& dir, const FileNames& files, const Calendar& cal,
                                int PROJID, DateStyle style, const RebuildProgress& progress) {
  RebuiltBalances done;
  auto note = [&](std::string text) {
    if (progress.note) progress.note(text);
    ++done.notes_given;
    if (done.notes.size() < RebuiltBalances::kMaxKeptNotes) done.notes.push_back(std::move(text));
  };

  Date SYSLPDATE;
  {
    Table system = Table::Open(dir, files.SYSFILE);
    if (!LocateSystemRecord(system, PROJID)) {
      throw KavError(ErrorKind::kDatabase, files.SYSFILE, "no system record for the ledger");
    }
    SYSLPDATE = SystemRecord::Read(system).SYSLPDATE;
  }
  // Without a calendar every period row would be lost: refuse rather than guess.
  if (cal.FIRSTDATE.IsEmpty() || SYSLPDATE.IsEmpty() || SYSLPDATE < cal.FIRSTDATE) {
    throw KavError(ErrorKind::kDatabase, files.SYSFILE,
                   "the system record holds no open period inside the calendar");
  }
  const std::vector<Date> ends = ClosedPeriodEnds(cal, SYSLPDATE);
  const int closed = static_cast<int>(ends.size());
  done.closed_periods = closed;

  Transaction change(dir);
  done.widened = WidenBalanceFields(dir, files);
  Table chart_table = Table::Open(dir, files.ACCFILE, {files.ACCFILE});
  const Chart chart = ReadChart(chart_table);
  std::unordered_map<int64_t, bool> posted;
  {
    Table batches = Table::Open(dir, files.BATFILE);
    posted = ReadBatches(batches);
  }

  // moved[p][i]: what the lines of closed period p (1..closed) move chart
  // record i by; moved[closed + 1] holds the open period and anything later.
  const size_t n = chart.records.size();
  std::vector<std::vector<Money>> moved(static_cast<size_t>(closed) + 2);
  auto bucket = [&moved, n](size_t p) -> std::vector<Money>& {
    if (moved[p].empty()) moved[p].assign(n, Money());
    return moved[p];
  };
  // The records a line's account reaches, worked out once per account:
  // indexes into the chart, then -1 and the missing code when one is absent.
  struct Reach {
    std::vector<int> records;
    std::string missing;
  };
  std::unordered_map<std::string, Reach> reach;
  auto reach_of = [&](const std::string& acc) -> const Reach& {
    auto it = reach.find(acc);
    if (it != reach.end()) return it->second;
    Reach r;
    for (const std::string& code : BalanceCodes(acc)) {
      auto found = chart.at.find(code);
      if (found == chart.at.end()) {
        r.missing = code;
        break;
      }
      r.records.push_back(found->second);
    }
    return reach.emplace(acc, std::move(r)).first->second;
  };

  {
    Table history = Table::Open(dir, files.TRNFILE);
    const Date first = cal.FIRSTDATE;
    int since_progress = 0;
    for (history.GoTop(); !history.Eof(); history.Skip()) {
      const int64_t batch = history.Int("TRNBATCHID");
      auto b = posted.find(batch);
      if (b == posted.end()) {
        note("Transaction has invalid batch id" + STR(static_cast<double>(batch), 6, 0));
        continue;
      }
      if (!b->second) continue;
      const std::string acc = history.Str("TRNACC");
      const Date date = history.DateOf("TRNDATE");
      if (progress.account && ++since_progress >= kProgressEvery) {
        progress.account(acc);
        since_progress = 0;
      }
      size_t p;
      if (date.IsEmpty() || date < first) {
        p = closed >= 1 ? 1 : static_cast<size_t>(closed) + 1;
        note(LineName(history.RecNo(), batch, date, style) +
             " is before the first period: counted from period 1");
      } else if (date > SYSLPDATE) {
        p = static_cast<size_t>(closed) + 1;
        note(LineName(history.RecNo(), batch, date, style) +
             " is after the open period: in the balances only");
      } else {
        p = static_cast<size_t>(std::lower_bound(ends.begin(), ends.end(), date) - ends.begin()) +
            1;
      }
      const Money amount = history.Cents("TRNAMT");
      const Reach& r = reach_of(acc);
      std::vector<Money>& into = bucket(p);
      for (int i : r.records) into[static_cast<size_t>(i)] += amount;
      if (!r.missing.empty()) note("Missing account " + r.missing);
      ++done.lines_counted;
    }
  }

  // Cumulative balances, a snapshot of them at the end of each closed period.
  std::vector<Money> balance(n);
  std::vector<PeriodRow> rows;
  for (int p = 1; p <= closed + 1; ++p) {
    if (!moved[static_cast<size_t>(p)].empty()) {
      for (size_t i = 0; i < n; ++i) balance[i] += moved[static_cast<size_t>(p)][i];
    }
    if (p > closed) break;
    if (progress.period) progress.period(p, PERBEGIN(cal, p), ends[static_cast<size_t>(p) - 1]);
    Money PANDL;
    for (size_t i = 0; i < n; ++i) {
      if (balance[i].IsZero()) continue;
      const ChartRecord& r = chart.records[i];
      rows.push_back({r.code, p, balance[i]});
      if (CountsInProfit(r.code, r.type)) PANDL += balance[i];
    }
    rows.push_back({std::string(kProfitAndLossCode), p, PANDL});
  }

  for (size_t i = 0; i < n; ++i) {
    chart_table.Goto(chart.records[i].recno);
    if (SameBalance(chart_table, balance[i])) continue;
    if (progress.account) progress.account(chart.records[i].code);
    chart_table.SetMoney("ACCBAL", balance[i]);
    done.chart_changed = true;
  }

  {
    // Appended without the index, which is built once at the end.
    Table balances = Table::Open(dir, files.ABLFILE);
    bool all_visible = false;
    if (ReadPeriodRows(balances, all_visible) != rows || !all_visible) {
      balances.Zap();
      for (const PeriodRow& r : rows) {
        balances.AppendBlank();
        balances.SetStr("ABLACC", r.code);
        balances.SetInt("ABLPER", r.period);
        balances.SetMoney("ABLV", r.value);
      }
      balances.IndexOn(FindLedgerTable("ABL")->create_key, files.ABLFILE);
      done.periods_changed = true;
    }
  }
  change.Commit();
  return done;
}

}  // namespace kav
