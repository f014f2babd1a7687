#include "ledger/reindex.h"

#include <array>
#include <regex>
#include <set>

#include "ledger/batch_record.h"
#include "ledger/batch_totals.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"
#include "platform/storage/transaction.h"

namespace kav {
namespace {

// The history last: mending it names the batches it left short, read from
// the batches' table, whose index is built by then.
constexpr std::array<std::string_view, 13> kOrder = {
    "ACC", "BUD", "ABL", "BAT", "LOC", "DBN", "EMP", "TSW", "BDS", "BRC", "BRD", "BRB", "TRN",
};

const std::regex kCountSet(R"(record count set from (\d+) to (\d+))");
const std::regex kTorn(R"(record (\d+) was torn.*)");

std::string Records(long n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }

// The mending's account of a new record count, put as what it meant.
void SayCount(std::vector<std::string>& mended) {
  for (std::string& line : mended) {
    std::smatch m;
    if (!std::regex_match(line, m, kCountSet)) continue;
    const long counted = std::stol(m[1].str());
    const long kept = std::stol(m[2].str());
    if (kept > counted) {
      line = "the header counted " + std::to_string(counted) + " of " + std::to_string(kept) +
             " records: all " + std::to_string(kept) + " kept";
    } else {
      line = Records(counted - kept) + " lost at the end";
    }
  }
}

}  // namespace

std::span<const std::string_view> ReindexOrder() { return kOrder; }

ReindexedTable MendTable(const DataDir& dir, const std::string& table) {
  ReindexedTable done;
  if (!dir.Exists(table, ".DBF")) return done;
  done.present = true;
  try {
    bool damaged = false;
    {
      Table t = Table::Open(dir, table);
      damaged = !t.Problems().empty();
    }
    if (damaged) {
      Transaction change(dir);
      done.mended = Table::Repair(dir, table);
      change.Commit();
      SayCount(done.mended);
    }
    Table t = Table::Open(dir, table);
    done.readable = true;
    done.unmended = t.CheckRecords();
  } catch (const KavError& e) {
    done.unmended.push_back(e.detail());
  }
  return done;
}

ReindexedTable MendHistory(const DataDir& dir, const std::string& history,
                           const std::string& batches) {
  ReindexedTable done = MendTable(dir, history);
  // The line that counts lost records, and whether the last kept was torn.
  std::string* lost = nullptr;
  bool torn = false;
  for (std::string& line : done.mended) {
    if (line.find(" lost at the end") != std::string::npos) lost = &line;
    if (std::regex_match(line, kTorn)) torn = true;
  }
  if (!done.readable || (lost == nullptr && !torn)) return done;
  try {
    Table lines = Table::Open(dir, history);
    Table known = Table::Open(dir, batches);
    // Lines are appended a batch at a time, so the records lost at the end
    // were the last lines of the batch of the last line kept, which is short
    // when its lines no longer balance; a torn last line, kept with blanks
    // where it was cut, leaves its batch short whatever its lines add up to.
    std::set<int64_t> short_ids;
    auto out_of_balance = [&](int64_t id) {
      return known.Locate([id](const Table& b) { return BatchRecord::Read(b).BATID == id; }) &&
             !IsBalanced(TotalOfBatch(lines, id).total);
    };
    lines.GoBottom();
    if (!lines.Eof()) {
      const int64_t last = lines.Int("TRNBATCHID");
      if (torn) {
        short_ids.insert(last);
        lines.Skip(-1);
      }
      if (!lines.Bof() && !lines.Eof()) {
        const int64_t id = lines.Int("TRNBATCHID");
        if (out_of_balance(id)) short_ids.insert(id);
      }
    }
    const std::vector<int64_t> short_batches(short_ids.begin(), short_ids.end());
    // A closed batch whose lines were all among those lost has none left.
    std::set<int64_t> with_lines;
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) with_lines.insert(lines.Int("TRNBATCHID"));
    std::set<int64_t> emptied;
    for (known.GoTop(); !known.Eof(); known.Skip()) {
      const BatchRecord batch = BatchRecord::Read(known);
      if (batch.BATCLOSED && !with_lines.contains(batch.BATID)) emptied.insert(batch.BATID);
    }
    auto numbers = [](const auto& ids) {
      std::string out = ids.size() == 1 ? "batch " : "batches ";
      bool first = true;
      for (int64_t id : ids) {
        out += (first ? "" : ", ") + std::to_string(id);
        first = false;
      }
      return out;
    };
    std::string said;
    if (!short_batches.empty()) said = numbers(short_batches) + " short";
    if (!emptied.empty()) {
      if (!said.empty()) said += "; ";
      said += numbers(emptied) + " lost whole";
    }
    if (said.empty()) said = "no batch left out of balance";
    if (lost != nullptr) {
      *lost += "; " + said;
    } else {
      done.mended.push_back("last record torn; " + said);
    }
  } catch (const KavError& e) {
    done.unmended.push_back("batches not checked: " + e.detail());
  }
  return done;
}

namespace {

// Builds the index of `table` on `key` once it has been mended (`done`).
ReindexedTable IndexMended(ReindexedTable done, const DataDir& dir, const std::string& table,
                           std::string_view key) {
  if (!done.readable) return done;
  try {
    Table t = Table::Open(dir, table);
    Transaction change(dir);
    t.IndexOn(key, table);
    change.Commit();
    done.indexed = true;
  } catch (const KavError& e) {
    done.unmended.push_back("index not built: " + e.detail());
  }
  return done;
}

}  // namespace

ReindexedTable ReindexTable(const DataDir& dir, const std::string& table, std::string_view key) {
  return IndexMended(MendTable(dir, table), dir, table, key);
}

ReindexedTable ReindexHistory(const DataDir& dir, const std::string& history,
                              const std::string& batches, std::string_view key) {
  return IndexMended(MendHistory(dir, history, batches), dir, history, key);
}

}  // namespace kav
