#include "ledger/batch_totals.h"

#include "ledger/batch_record.h"
#include <algorithm>

#include <unordered_map>

#include "ledger/layouts.h"
#include "platform/values/text.h"

namespace kav {

bool IsBalanced(Money total) { return total.IsZero(); }

std::vector<BatchTotal> OutOfBalanceBatches(Table& batches, Table& history) {
  std::vector<int64_t> ids;
  for (batches.GoTop(); !batches.Eof(); batches.Skip())
    ids.push_back(BatchRecord::Read(batches).BATID);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

  // Each batch's lines are held as runs of consecutive record numbers, as
  // they are appended a batch at a time, and written out one by one for the
  // batches that do not balance alone: a long history's lines are not held.
  struct Running {
    Money total;
    std::vector<std::pair<uint32_t, uint32_t>> runs;  // first record, count
  };
  std::unordered_map<int64_t, Running> totals;
  totals.reserve(ids.size());
  for (int64_t id : ids) totals[id];
  for (history.GoTop(); !history.Eof(); history.Skip()) {
    auto it = totals.find(history.Int("TRNBATCHID"));
    if (it == totals.end()) continue;
    Running& t = it->second;
    t.total += history.Cents("TRNAMT");
    const uint32_t r = history.RecNo();
    if (!t.runs.empty() && t.runs.back().first + t.runs.back().second == r) {
      ++t.runs.back().second;
    } else {
      t.runs.emplace_back(r, 1);
    }
  }

  std::vector<BatchTotal> out;
  for (int64_t id : ids) {
    Running& t = totals[id];
    if (IsBalanced(t.total)) continue;
    BatchTotal batch;
    batch.BATID = id;
    batch.total = t.total;
    for (const auto& [first, count] : t.runs) {
      for (uint32_t i = 0; i < count; ++i) batch.lines.push_back(first + i);
    }
    out.push_back(std::move(batch));
  }
  return out;
}

BatchTotal TotalOfBatch(Table& history, int64_t BATID) {
  BatchTotal t;
  t.BATID = BATID;
  if (EqualsIgnoreCase(history.ControllingKey(), FindLedgerTable("TRN")->index_key)) {
    if (!history.Seek(static_cast<double>(BATID))) return t;
    for (; !history.Eof() && history.Int("TRNBATCHID") == BATID; history.Skip()) {
      t.total += history.Cents("TRNAMT");
      t.lines.push_back(history.RecNo());
    }
    return t;
  }
  for (history.GoTop(); !history.Eof(); history.Skip()) {
    if (history.Int("TRNBATCHID") != BATID) continue;
    t.total += history.Cents("TRNAMT");
    t.lines.push_back(history.RecNo());
  }
  return t;
}

}  // namespace kav
