#include "repair/repair_menu.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "ledger/audit_trail.h"
#include "ledger/balance_rebuild.h"
#include "ledger/chart_record.h"
#include "ledger/layouts.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "repair/repair_check.h"
#include "repair/repair_damage.h"
#include "repair/repair_fix.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/letter_menu.h"
#include "shell/message_line.h"
#include "shell/prompts.h"
#include "shell/screen_rows.h"

namespace kav {
namespace {

constexpr std::string_view kCaller = "REPAIR";

struct RepairEntry {
  char letter;
  int row;
  int col;
  std::string_view label;
  void (*run)(Session&, std::string_view);
};

constexpr RepairEntry kEntries[] = {
    {'A', 8, 26, "Reindex all databases", DOCIDX},
    {'B', 10, 26, "Check transactions file", DOCTRNCK},
    {'C', 12, 26, "Fix transactions file", DOCTRNFX},
    {'D', 14, 26, "Rebuild account balances", DOCACC},
};

// A finding put on rows of the box, cut at a blank where it is longer than
// the 78 columns between the side lines, its further rows indented.
std::vector<std::string> BoxRows(const std::string& line) {
  constexpr size_t kWidth = 78;
  constexpr std::string_view kIndent = "    ";
  std::vector<std::string> rows;
  std::string rest = line;
  while (rest.size() > kWidth) {
    size_t cut = rest.rfind(' ', kWidth);
    if (cut == std::string::npos || cut <= kIndent.size()) cut = kWidth;
    rows.push_back(rest.substr(0, cut));
    rest = std::string(kIndent) + rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
  }
  rows.push_back(rest);
  return rows;
}

// The findings of a repair from row 6, then `summary` on the message line
// and a key to go on. `total` counts the findings there were, when only the
// first of them were kept.
void ShowFindings(Session& s, const std::vector<std::string>& findings, const std::string& summary,
                  size_t total = 0) {
  total = std::max(total, findings.size());
  constexpr int kFirstRow = 6;
  constexpr int kLastRow = 18;
  for (int row = kFirstRow; row <= kLastRow; ++row) ClearBoxRow(s, row);
  const size_t room = kLastRow - kFirstRow + 1;
  std::vector<std::vector<std::string>> each;
  size_t all_rows = 0;
  for (const std::string& line : findings) {
    each.push_back(BoxRows(line));
    all_rows += each.back().size();
  }
  // When not all fit, the last row says how many findings are not shown.
  const size_t usable = all_rows <= room ? room : room - 1;
  std::vector<std::string> rows;
  size_t shown = 0;
  for (; shown < each.size() && rows.size() + each[shown].size() <= usable; ++shown) {
    rows.insert(rows.end(), each[shown].begin(), each[shown].end());
  }
  if (shown < total) rows.push_back("... and " + std::to_string(total - shown) + " more");
  int row = kFirstRow;
  for (const std::string& r : rows) s.screen.Say(row++, 1, r);
  ERRLST(s, summary);
  ClearBoxRow(s, kQuitRow);
  s.screen.Say(21, 25, "Press any key to continue");
  XINKEY(s);
}

// Progress shown a few times a second, not for every record.
class Pacer {
 public:
  explicit Pacer(Session& s) : s_(s), shown_(std::chrono::steady_clock::now()) {}
  void Tick() {
    const auto now = std::chrono::steady_clock::now();
    if (now - shown_ > std::chrono::milliseconds(100)) {
      s_.keyboard.Refresh();
      shown_ = now;
    }
  }

 private:
  Session& s_;
  std::chrono::steady_clock::time_point shown_;
};

// The trail's words for a rebuild of balances.
std::string RebuildRecord(const RebuiltBalances& done, int changed) {
  return "balances rebuilt: " + std::to_string(changed) + " changed; " +
         std::to_string(done.lines_counted) + " lines counted; period balances " +
         (done.periods_changed ? "changed" : "unchanged");
}

// Every chart balance by record, as the change sees it.
std::vector<std::pair<std::string, Money>> ChartBalances(Session& s) {
  std::vector<std::pair<std::string, Money>> balances;
  Table chart = Table::Open(s.dir, s.files.ACCFILE);
  for (chart.GoTop(); !chart.Eof(); chart.Skip()) {
    Money balance = Money::FromCents(INT64_MIN);  // a balance that does not read
    try {
      balance = chart.Cents(ChartRecord::kBalanceField);
    } catch (const KavError&) {
    }
    balances.emplace_back(ChartRecord::NumberOf(chart), balance);
  }
  return balances;
}

// How many chart balances differ between two readings of the same records.
int ChangedBalances(const std::vector<std::pair<std::string, Money>>& before,
                    const std::vector<std::pair<std::string, Money>>& after) {
  int changed = 0;
  for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    if (i >= before.size() || i >= after.size() || before[i] != after[i]) ++changed;
  }
  return changed;
}

// The re-index in the trail, once every table is mended and indexed. A
// trail that is still damaged takes no record; the re-index said so.
void RecordReindex(Session& s, int mended_tables, int unmended_tables) {
  try {
    Transaction change(s.dir);
    std::string what = "all databases reindexed";
    if (mended_tables > 0) {
      what += "; " + std::to_string(mended_tables) + " damaged table(s) mended";
    }
    if (unmended_tables > 0) {
      what += "; " + std::to_string(unmended_tables) + " table(s) still have faults";
    }
    if (RecordChange(s, Did(what))) return;
    change.Commit();
  } catch (const KavError&) {
    // The findings on screen already say what is wrong with the tables.
  }
}

// The table being worked on, by its file-name variable ("ACCFILE").
void ShowTable(Session& s, const std::string& table) {
  s.screen.Say(11, 30, table.substr(0, 3) + "FILE");
  s.keyboard.Refresh();
}

}  // namespace

void KAVREPAI(Session& s) {
  const std::string entered = s.SCNID;
  for (;;) {
    s.SCNID = entered;
    MENUT(s, "REPAIR MAIN MENU");
    const std::span<const RepairEntry> entries(kEntries);
    DrawMenuEntries(s, entries, [](const RepairEntry& r) { return r.label; });
    GETOP(s, s.OPT, MenuMask(entries), 8, "REPAIR MASTER SELECTION");
    if (s.OPT == "Q") break;
    const RepairEntry* e = FindByLetter(entries, s.OPT);
    if (e == nullptr) continue;
    s.SCNID = entered + s.OPT;
    e->run(s, kCaller);
  }
  s.SCNID = entered;
}

ReindexedTable RINDEX(Session& s, const std::string& table, std::string_view key) {
  if (!s.dir.Exists(table, ".DBF")) return {};
  ShowTable(s, table);
  if (table == s.files.TRNFILE) return ReindexHistory(s.dir, table, s.files.BATFILE, key);
  return ReindexTable(s.dir, table, key);
}

void DOCIDX(Session& s, std::string_view name) {
  MENUT(s, std::string(name) + " - DATABASE REINDEX");
  std::vector<std::string> findings;
  int mended_tables = 0;
  int unmended_tables = 0;
  auto add = [&](const std::string& table, const ReindexedTable& done) {
    for (const std::string& line : done.mended) findings.push_back(table + ".DBF: " + line);
    for (const std::string& line : done.unmended) findings.push_back(table + ".DBF: " + line);
    if (!done.mended.empty()) ++mended_tables;
    if (!done.unmended.empty()) ++unmended_tables;
  };
  for (std::string_view code : ReindexOrder()) {
    const std::string& table = s.files.ByCode(code);
    add(table, RINDEX(s, table, FindLedgerTable(code)->index_key));
  }
  // The tables without an index are looked at too, so that a damaged one
  // (the system table) is mended here as well.
  std::vector<std::string> unindexed = {s.files.SYSFILE};
  for (const LedgerTable& t : LedgerTables()) {
    if (t.index_key.empty()) unindexed.push_back(s.files.ByCode(t.code));
  }
  // The audit trail's tables last: a trail cut short is mended like any
  // table, and the verify then names what it lost.
  unindexed.push_back(AuditTableName(s.PROJID));
  unindexed.push_back(SealLinesTableName(s.PROJID));
  for (const std::string& table : unindexed) {
    if (!s.dir.Exists(table, ".DBF")) continue;
    ShowTable(s, table);
    add(table, MendTable(s.dir, table));
  }
  ClearBoxRow(s, 11);
  RecordReindex(s, mended_tables, unmended_tables);
  if (findings.empty()) {
    ERRLST(s, "All indexes rebuilt");
    return;
  }
  std::string summary;
  if (mended_tables > 0) summary = std::to_string(mended_tables) + " damaged table(s) mended";
  if (unmended_tables > 0) {
    if (!summary.empty()) summary += "; ";
    summary += std::to_string(unmended_tables) + " table(s) still have faults, listed above";
  }
  ShowFindings(s, findings, summary);
}

void DOCACC(Session& s, std::string_view name) {
  MENUT(s, std::string(name) + " - REBUILD ACCOUNT DATABASE");
  std::vector<std::string> reads = RebuildReads(s.files);
  reads.push_back(AuditTableName(s.PROJID));
  if (RefusedForDamage(s, reads)) return;
  Pacer pacer(s);
  RebuildProgress progress;
  progress.period = [&s, &pacer](int, Date begin, Date end) {
    s.screen.Say(8, 30,
                 "Time period " + DTOC(begin, s.date_style) + " to " + DTOC(end, s.date_style));
    ClearBoxRow(s, 10);
    pacer.Tick();
  };
  progress.account = [&s, &pacer](std::string_view code) {
    s.screen.Say(10, 30, "Account " + std::string(code));
    pacer.Tick();
  };
  progress.note = [&s](std::string_view note) { ERRLST(s, note); };
  RebuiltBalances done;
  try {
    // The rebuild and its record in the trail are one change.
    Transaction whole(s.dir);
    const std::vector<std::pair<std::string, Money>> before = ChartBalances(s);
    done = RebuildBalances(s.dir, s.files, s.cal, s.PROJID, s.date_style, progress);
    const int changed = ChangedBalances(before, ChartBalances(s));
    if (Refusal r = RecordChange(s, Did(RebuildRecord(done, changed)))) {
      ERRLST(s, r.message);
      return;
    }
    whole.Commit();
  } catch (const KavError& e) {
    ReportFailure(s, "Balances not rebuilt: ", e);
    return;
  }
  std::string widened;
  for (const std::string& t : done.widened) widened += " " + t;
  if (done.notes_given == 0) {
    ERRLST(s, widened.empty() ? "Account balances rebuilt"
                              : "Balances rebuilt; wider balance fields in" + widened);
    return;
  }
  // The notes went by on the message line as they came; the list keeps them.
  std::vector<std::string> findings;
  if (!widened.empty()) findings.push_back("Wider balance fields in" + widened);
  const size_t total = findings.size() + static_cast<size_t>(done.notes_given);
  findings.insert(findings.end(), done.notes.begin(), done.notes.end());
  const std::string count =
      std::to_string(done.notes_given) + (done.notes_given == 1 ? " note" : " notes");
  ShowFindings(s, findings, "Account balances rebuilt; " + count + ", listed above", total);
}

}  // namespace kav
