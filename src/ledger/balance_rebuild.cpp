#include "ledger/balance_rebuild.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "ledger/batch_record.h"
#include "ledger/chart_record.h"
#include "ledger/layout_upgrade.h"
#include "ledger/layouts.h"
#include "ledger/line_posting.h"
#include "ledger/profit_and_loss.h"
#include "ledger/system_record.h"
#include "ledger/transaction_line.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "platform/values/money.h"
#include "platform/values/strval.h"

namespace kav {
namespace {

// How often, in lines, the screen is told the account being worked on.
constexpr int kProgressEvery = 4096;

// A chart record as the rebuild needs it: where it is, its code and type.
// Read without the balance, which may be the damage the rebuild mends.
struct ChartEntry {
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
  std::vector<ChartEntry> records;
  std::unordered_map<std::string, int> at;
};

Chart LoadChart(Table& chart) {
  Chart c;
  for (chart.GoTop(); !chart.Eof(); chart.Skip()) {
    ChartEntry r{chart.RecNo(), ChartRecord::NumberOf(chart), chart.Str("ACCTYPE")};
    c.at.emplace(r.code, static_cast<int>(c.records.size()));
    c.records.push_back(std::move(r));
  }
  return c;
}

// Whether each batch number is posted; the first record of a number counts.
std::unordered_map<int64_t, bool> LoadBatches(Table& batches) {
  std::unordered_map<int64_t, bool> posted;
  for (batches.GoTop(); !batches.Eof(); batches.Skip()) {
    const BatchRecord batch = BatchRecord::Read(batches);
    posted.emplace(batch.BATID, batch.BATPOST);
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

// At most 40 columns (a record number of 8 digits, a batch of 4, a date of
// 10), so that each note about a line fits the message line by its wording.
std::string LineName(uint32_t recno, int64_t batch, Date date, DateStyle style) {
  return "Line " + std::to_string(recno) + " (batch " + std::to_string(batch) + ") of " +
         (date.IsEmpty() ? std::string("no date") : DTOC(date, style));
}

// ACCBAL as stored; a value that cannot be read is never equal to one worked out.
bool SameBalance(const Table& chart, Money value) {
  try {
    return chart.Cents(ChartRecord::kBalanceField) == value;
  } catch (const KavError&) {
    return false;
  }
}

// Whether the table holds exactly these rows, in this order, and no deleted
// ones; a value that cannot be read makes it differ.
bool HoldsPeriodRows(Table& balances, const std::vector<PeriodRow>& rows) {
  if (balances.RecCount() != rows.size()) return false;
  try {
    size_t i = 0;
    for (balances.GoTop(); !balances.Eof(); balances.Skip(), ++i) {
      const PeriodRow held{balances.Str("ABLACC"), static_cast<int>(balances.Int("ABLPER")),
                           balances.Cents("ABLV")};
      if (i >= rows.size() || !(held == rows[i])) return false;
    }
    return i == rows.size();
  } catch (const KavError&) {
    return false;
  }
}

// The records a line's account reaches, as indexes into the chart, and the
// code of the first one missing, where the line stops ("" when none is).
struct Reach {
  std::vector<int> records;
  std::string missing;
};

// The chart side of posting run against the rebuild's copy of the chart:
// PostToChart names the records a line of an account moves, and this target
// notes where each is in the chart rather than moving a balance. What a line
// reaches depends on its account alone, so the rebuild asks once per account
// and adds each line's amount itself.
class ReachTarget : public PostingTarget {
 public:
  ReachTarget(const Chart& chart, Reach& reach) : chart_(chart), reach_(reach) {}

  bool MoveChart(const std::string& code, Money) override {
    auto found = chart_.at.find(code);
    if (found == chart_.at.end()) return false;
    reach_.records.push_back(found->second);
    return true;
  }
  // The bank side is end of period's and posting's, never the rebuild's.
  void MoveBankTotal(int, ItemTable, Money) override {}
  void AppendItem(ItemTable, const TransactionLine&) override {}

 private:
  const Chart& chart_;
  Reach& reach_;
};

// One rebuild: the chart and batches read, the history read once into what
// each period moves each chart record by, then the cumulative balances and
// their snapshots at the end of each closed period.
class Rebuild {
 public:
  Rebuild(const Calendar& cal, Date SYSLPDATE, DateStyle style, const RebuildProgress& progress,
          RebuiltBalances& done)
      : cal_(cal),
        SYSLPDATE_(SYSLPDATE),
        style_(style),
        progress_(progress),
        done_(done),
        ends_(ClosedPeriodEnds(cal, SYSLPDATE)) {
    done_.closed_periods = closed();
  }

  void ReadChart(Table& chart) { chart_ = LoadChart(chart); }
  void ReadBatches(Table& batches) { posted_ = LoadBatches(batches); }

  // Adds every line of a posted batch to the period it counts in.
  void ReadHistory(Table& history) {
    moved_.assign(static_cast<size_t>(closed()) + 2, {});
    int since_progress = 0;
    for (history.GoTop(); !history.Eof(); history.Skip()) {
      const int64_t batch = history.Int("TRNBATCHID");
      auto b = posted_.find(batch);
      if (b == posted_.end()) {
        Note("Transaction has invalid batch id" + STR(static_cast<double>(batch), 6, 0));
        continue;
      }
      if (!b->second) continue;
      const std::string acc = history.Str("TRNACC");
      if (progress_.account && ++since_progress >= kProgressEvery) {
        progress_.account(acc);
        since_progress = 0;
      }
      const size_t p = PeriodOf(history.DateOf("TRNDATE"), history.RecNo(), batch);
      const Money amount = history.Cents("TRNAMT");
      const Reach& r = ReachOf(acc);
      std::vector<Money>& into = Moved(p);
      for (int i : r.records) into[static_cast<size_t>(i)] += amount;
      if (!r.missing.empty()) Note("Missing account " + r.missing);
      ++done_.lines_counted;
    }
  }

  // The running balances through every period: the period rows of each
  // closed one, as end of period writes them; the balances afterwards.
  std::vector<PeriodRow> Balances() {
    const size_t n = chart_.records.size();
    balance_.assign(n, Money());
    std::vector<PeriodRow> rows;
    for (int p = 1; p <= closed() + 1; ++p) {
      const std::vector<Money>& moved = moved_[static_cast<size_t>(p)];
      for (size_t i = 0; i < moved.size(); ++i) balance_[i] += moved[i];
      if (p > closed()) break;
      if (progress_.period) {
        progress_.period(p, PERBEGIN(cal_, p), ends_[static_cast<size_t>(p) - 1]);
      }
      Money PANDL;
      for (size_t i = 0; i < n; ++i) {
        if (balance_[i].IsZero()) continue;
        const ChartEntry& r = chart_.records[i];
        rows.push_back({r.code, p, balance_[i]});
        if (CountsInProfit(r.code, r.type)) PANDL += balance_[i];
      }
      rows.push_back({std::string(kProfitAndLossCode), p, PANDL});
    }
    return rows;
  }

  // Writes the balances into the chart where they differ; true when any did.
  bool WriteChart(Table& chart) {
    bool changed = false;
    for (size_t i = 0; i < chart_.records.size(); ++i) {
      chart.Goto(chart_.records[i].recno);
      if (SameBalance(chart, balance_[i])) continue;
      if (progress_.account) progress_.account(chart_.records[i].code);
      chart.SetMoney(ChartRecord::kBalanceField, balance_[i]);
      changed = true;
    }
    return changed;
  }

 private:
  int closed() const { return static_cast<int>(ends_.size()); }

  void Note(std::string text) {
    if (progress_.note) progress_.note(text);
    ++done_.notes_given;
    if (done_.notes.size() < RebuiltBalances::kMaxKeptNotes) done_.notes.push_back(std::move(text));
  }

  // The first period a line counts in; closed() + 1 stands for the open
  // period and anything after it, which only the balances hold.
  size_t PeriodOf(Date date, uint32_t recno, int64_t batch) {
    const size_t open = static_cast<size_t>(closed()) + 1;
    if (date.IsEmpty() || date < cal_.FIRSTDATE) {
      Note(LineName(recno, batch, date, style_) + ": before the calendar, from period 1 on");
      return closed() >= 1 ? 1 : open;
    }
    if (date > SYSLPDATE_) {
      Note(LineName(recno, batch, date, style_) + ": after the open period, balances only");
      return open;
    }
    return static_cast<size_t>(std::lower_bound(ends_.begin(), ends_.end(), date) - ends_.begin()) +
           1;
  }

  std::vector<Money>& Moved(size_t p) {
    if (moved_[p].empty()) moved_[p].assign(chart_.records.size(), Money());
    return moved_[p];
  }

  const Reach& ReachOf(const std::string& acc) {
    auto it = reach_.find(acc);
    if (it != reach_.end()) return it->second;
    Reach r;
    TransactionLine line;
    line.TRNACC = acc;
    ReachTarget target(chart_, r);
    r.missing = PostToChart(target, line);
    return reach_.emplace(acc, std::move(r)).first->second;
  }

  const Calendar& cal_;
  const Date SYSLPDATE_;
  const DateStyle style_;
  const RebuildProgress& progress_;
  RebuiltBalances& done_;
  const std::vector<Date> ends_;  // PEREND of each closed period
  Chart chart_;
  std::unordered_map<int64_t, bool> posted_;
  std::unordered_map<std::string, Reach> reach_;
  // moved_[p][i]: what the lines counted from period p move chart record i
  // by (empty while none does); moved_[closed() + 1] is the open period.
  std::vector<std::vector<Money>> moved_;
  std::vector<Money> balance_;
};

// Replaces the period rows when they are not already these, appending
// without the index and building it once at the end. True when replaced.
bool WritePeriodRows(const DataDir& dir, const std::string& table,
                     const std::vector<PeriodRow>& rows) {
  Table balances = Table::Open(dir, table);
  if (HoldsPeriodRows(balances, rows)) return false;
  balances.Zap();
  for (const PeriodRow& r : rows) {
    balances.AppendBlank();
    balances.SetStr("ABLACC", r.code);
    balances.SetInt("ABLPER", r.period);
    balances.SetMoney("ABLV", r.value);
  }
  balances.IndexOn(FindLedgerTable("ABL")->index_key, table);
  return true;
}

SystemRecord ReadSystemRecord(const DataDir& dir, const FileNames& files, int PROJID) {
  Table system = Table::Open(dir, files.SYSFILE);
  if (!LocateSystemRecord(system, PROJID)) {
    throw KavError(ErrorKind::kDatabase, files.SYSFILE, "no system record for the ledger");
  }
  return SystemRecord::Read(system);
}

// Refuses a table of the rebuild that shows damage: a count that hides
// records would leave their lines or batches out of every balance.
void RefuseDamage(const DataDir& dir, const FileNames& files) {
  for (const std::string& name : RebuildReads(files)) {
    if (!dir.Exists(name, ".DBF")) continue;
    const Table t = Table::Open(dir, name);
    if (!t.Problems().empty()) {
      throw KavError(ErrorKind::kDatabase, name + ".DBF", "damaged: " + t.Problems().front());
    }
  }
}

}  // namespace

std::vector<std::string> RebuildReads(const FileNames& files) {
  return {files.SYSFILE, files.ACCFILE, files.BUDFILE, files.ABLFILE, files.BATFILE, files.TRNFILE};
}

RebuiltBalances RebuildBalances(const DataDir& dir, const FileNames& files, const Calendar& cal,
                                int PROJID, DateStyle style, const RebuildProgress& progress) {
  RefuseDamage(dir, files);
  const Date SYSLPDATE = ReadSystemRecord(dir, files, PROJID).SYSLPDATE;
  // Without a calendar every period row would be lost: refuse rather than guess.
  if (cal.FIRSTDATE.IsEmpty() || SYSLPDATE.IsEmpty() || SYSLPDATE < cal.FIRSTDATE) {
    throw KavError(ErrorKind::kDatabase, files.SYSFILE,
                   "the system record holds no open period inside the calendar");
  }
  RebuiltBalances done;
  Rebuild rebuild(cal, SYSLPDATE, style, progress, done);

  Transaction change(dir);
  done.widened = BringLayoutsUpToDate(dir, files);
  Table chart = Table::Open(dir, files.ACCFILE, {files.ACCFILE});
  rebuild.ReadChart(chart);
  {
    Table batches = Table::Open(dir, files.BATFILE);
    rebuild.ReadBatches(batches);
  }
  {
    Table history = Table::Open(dir, files.TRNFILE);
    rebuild.ReadHistory(history);
  }
  const std::vector<PeriodRow> rows = rebuild.Balances();
  done.chart_changed = rebuild.WriteChart(chart);
  done.periods_changed = WritePeriodRows(dir, files.ABLFILE, rows);
  change.Commit();
  return done;
}

}  // namespace kav
