#include "ledger/batch_totals.h"

#include "ledger/batch_record.h"
#include <algorithm>

#include <unordered_map>

namespace kav {

bool IsBalanced(Money total) { return total.IsZero(); }

std::vector<BatchTotal> OutOfBalanceBatches(Table& batches, Table& history) {
  std::vector<int64_t> ids;
  for (batches.GoTop(); !batches.Eof(); batches.Skip())
    ids.push_back(BatchRecord::Read(batches).BATID);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

  std::unordered_map<int64_t, BatchTotal> totals;
  totals.reserve(ids.size());
  for (int64_t id : ids) totals[id].BATID = id;
  for (history.GoTop(); !history.Eof(); history.Skip()) {
    auto it = totals.find(history.Int("TRNBATCHID"));
    if (it == totals.end()) continue;
    it->second.total += history.Cents("TRNAMT");
    it->second.lines.push_back(history.RecNo());
  }

  std::vector<BatchTotal> out;
  for (int64_t id : ids) {
    BatchTotal& t = totals[id];
    if (!IsBalanced(t.total)) out.push_back(std::move(t));
  }
  return out;
}

BatchTotal TotalOfBatch(Table& history, int64_t BATID) {
  BatchTotal t;
  t.BATID = BATID;
  for (history.GoTop(); !history.Eof(); history.Skip()) {
    if (history.Int("TRNBATCHID") != BATID) continue;
    t.total += history.Cents("TRNAMT");
    t.lines.push_back(history.RecNo());
  }
  return t;
}

}  // namespace kav
