/*
 * Checks the audit trail against itself and against the history, and puts the result into words.
 * ReadChain walks the records, recomputes each chain value up to the first break and collects the
 * seals by batch. VerifyTrail then hashes the present history lines of the sealed batches and
 * compares each result with the latest seal of that batch, going down to line digests only where
 * the two differ. VerdictLines turns the finished verdict into messages and reads no table.
 */
#include "ledger/audit_verify.h"

#include <map>
#include <set>

#include "ledger/audit_seal.h"
#include "ledger/audit_trail.h"
#include "ledger/damage_notice.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"
#include "platform/values/text.h"

namespace kav {
namespace {

struct SealRecord {
  int64_t record = 0;
  std::string seal;
  int64_t lines = 0;
  std::string what;
  std::string function;
};

// The chain, record by record; the seals the records hold, by batch, in
// record order.
void ReadChain(const Books& books, TrailVerdict& v, std::map<int, std::vector<SealRecord>>& seals) {
  const std::string name = AuditTableName(books.PROJID);
  if (!books.dir.Exists(name, ".DBF")) return;
  v.present = true;
  Table audit = Table::Open(books.dir, name);
  // Damage is noted in the verdict and reading goes on, so the records that can still be read are
  // checked too.
  if (Refusal r = DamageNotice({&audit})) v.damage = r.message;
  std::string previous(kChainStart);
  int64_t expected = 1;
  for (audit.GoTop(); !audit.Eof(); audit.Skip()) {
    ++v.records;
    const int64_t seq = audit.Int("AUDSEQ");
    const std::string chain = audit.Str("AUDCHAIN");
    // Only the first break is kept; later records are still counted and their seals still
    // collected.
    if (v.broken_at == 0) {
      if (seq > expected) {
        v.broken_at = expected;
        // With 5 expected, finding 6 reads "Audit record 5 is missing", and finding 8 reads "Audit
        // record 5 to 7 are missing".
        v.broken_why =
            seq == expected + 1 ? "is missing" : "to " + std::to_string(seq - 1) + " are missing";
      } else if (seq != expected || ChainOf(previous, audit) != chain) {
        // Reached when the number is lower than expected, or when the number fits but the fields
        // no longer give the stored chain value.
        v.broken_at = expected;
        v.broken_why = "was changed";
      }
    }
    previous = chain;
    v.last_record = seq;
    v.last_chain = chain;
    expected = seq + 1;
    const int batch = static_cast<int>(audit.Int("AUDBATCH"));
    if (batch != 0) {
      // Records are read in table order, so the last entry of each list is the batch's latest
      // seal, which VerifyTrail relies on.
      seals[batch].push_back({seq, audit.Str("AUDSEAL"), audit.Int("AUDLINES"),
                              std::string(TrimRight(audit.Str("AUDWHAT"))),
                              std::string(TrimRight(audit.Str("AUDFUNC")))});
    }
  }
}

// The digests the trail holds for the lines of `batch` as record `record`
// sealed them, by line number.
std::map<int64_t, std::string> SealedDigests(const Books& books, int batch, int64_t record) {
  std::map<int64_t, std::string> digests;
  const std::string name = SealLinesTableName(books.PROJID);
  if (!books.dir.Exists(name, ".DBF")) return digests;
  Table t = Table::Open(books.dir, name);
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    // Both numbers must fit, since a batch sealed more than once has a set of digests for each
    // sealing record.
    if (t.Int("AULSEQ") != record || t.Int("AULBATCH") != batch) continue;
    const std::string run(TrimRight(t.Str("AULHASH")));
    const int64_t first = t.Int("AULFIRST");
    for (size_t i = 0; i + kDigestHexWidth <= run.size(); i += kDigestHexWidth) {
      digests[first + static_cast<int64_t>(i / kDigestHexWidth)] = run.substr(i, kDigestHexWidth);
    }
  }
  return digests;
}

}  // namespace

// An only_batch of 0 means all batches. Any other value narrows the seals and the posted batches,
// but the chain is still checked over all records, because each value depends on the one before.
TrailVerdict VerifyTrail(const Books& books, int only_batch) {
  TrailVerdict v;
  std::map<int, std::vector<SealRecord>> seals;
  ReadChain(books, v, seals);
  if (only_batch != 0)
    std::erase_if(seals, [only_batch](const auto& s) { return s.first != only_batch; });

  std::set<int> posted;
  if (books.dir.Exists(books.files.BATFILE, ".DBF")) {
    Table batches = Table::Open(books.dir, books.files.BATFILE);
    for (batches.GoTop(); !batches.Eof(); batches.Skip()) {
      const int batch = static_cast<int>(batches.Int("BATID"));
      if (batches.Bool("BATPOST") && (only_batch == 0 || batch == only_batch)) posted.insert(batch);
    }
  }

  // Every sealed batch's lines, through its seal, in one pass of the history.
  struct Recomputed {
    BatchSeal seal;
    std::vector<uint64_t> digests;
  };
  std::map<int, Recomputed> now;
  // Each sealed batch gets an entry before the history is read, so one whose lines are all gone is
  // compared as a seal over no lines.
  for (const auto& [batch, records] : seals) now[batch];
  if (!now.empty() && books.dir.Exists(books.files.TRNFILE, ".DBF")) {
    Table history = Table::Open(books.dir, books.files.TRNFILE);
    int last_batch = -1;
    Recomputed* current = nullptr;
    for (history.GoTop(); !history.Eof(); history.Skip()) {
      const int batch = static_cast<int>(history.Int("TRNBATCHID"));
      // The map is searched only when the batch number changes from one line to the next. The
      // pointer stays valid because nothing is added to the map during the pass.
      if (batch != last_batch) {
        auto it = now.find(batch);
        current = it == now.end() ? nullptr : &it->second;
        last_batch = batch;
      }
      if (current == nullptr) continue;
      // SealedFields holds views, so the texts are kept in named strings that live until Add has
      // hashed them.
      const std::string acc = history.Str("TRNACC");
      const std::string ref = history.Str("TRNREF");
      const std::string narr1 = history.Str("TRNNARR1");
      const std::string narr2 = history.Str("TRNNARR2");
      Money amount;
      try {
        amount = history.Cents("TRNAMT");
      } catch (const KavError&) {
        amount = Money::FromCents(INT64_MIN);  // unreadable: never what was sealed
      }
      current->digests.push_back(
          current->seal.Add({acc, history.DateOf("TRNDATE"), amount, ref, narr1, narr2}));
    }
  }

  for (auto& [batch, records] : seals) {
    // Only the latest seal is compared with the history. If records 4 and 9 both seal a batch,
    // record 9 is the measure and is also listed as a logged change, while record 4, the first
    // seal, is not listed.
    const SealRecord& latest = records.back();
    for (size_t i = 1; i < records.size(); ++i) {
      v.logged.push_back({batch, records[i].record, records[i].what, records[i].function});
    }
    Recomputed& r = now[batch];
    // Hex finishes the hash, so it is called once per batch, after the last line was added.
    if (r.seal.Hex() == latest.seal) {
      if (posted.contains(batch)) ++v.sealed_batches;
      continue;
    }
    BrokenSeal broken{batch, latest.record, {}};
    const std::map<int64_t, std::string> sealed = SealedDigests(books, batch, latest.record);
    const int64_t had = latest.lines;
    const int64_t has = static_cast<int64_t>(r.digests.size());
    for (int64_t n = 1; n <= std::min(had, has); ++n) {
      auto it = sealed.find(n);
      // A line without a stored digest cannot be confirmed, so it is listed like one whose digest
      // differs.
      if (it == sealed.end() ||
          it->second != LineDigestHex(r.digests[static_cast<size_t>(n - 1)])) {
        broken.lines.push_back("line " + std::to_string(n));
      }
    }
    for (int64_t n = has + 1; n <= had; ++n)
      broken.lines.push_back("line " + std::to_string(n) + " missing");
    for (int64_t n = had + 1; n <= has; ++n)
      broken.lines.push_back("line " + std::to_string(n) + " added");
    v.broken_seals.push_back(std::move(broken));
  }
  for (int batch : posted) {
    if (!seals.contains(batch)) v.unsealed.push_back(batch);
  }
  return v;
}

// Pass a batch number other than 0: VerifyTrail then keeps that batch alone, so the first broken
// seal can only be its own.
std::vector<std::string> NotAsSealed(const Books& books, int batch) {
  const TrailVerdict v = VerifyTrail(books, batch);
  return v.broken_seals.empty() ? std::vector<std::string>{} : v.broken_seals.front().lines;
}

std::vector<std::string> VerdictLines(const TrailVerdict& v) {
  std::vector<std::string> out;
  if (!v.damage.empty()) out.push_back(v.damage);
  if (v.broken_at != 0) {
    out.push_back("Audit record " + std::to_string(v.broken_at) + " " + v.broken_why +
                  ": the chain breaks there");
  }
  for (const LoggedChange& c : v.logged) {
    out.push_back("Batch " + std::to_string(c.batch) + ": " + c.what + " (record " +
                  std::to_string(c.record) + ", " + c.function + "), a logged change");
  }
  for (const BrokenSeal& b : v.broken_seals) {
    std::string lines;
    for (const std::string& l : b.lines) lines += (lines.empty() ? "" : ", ") + l;
    // The seal can fail without any single line being named, so the message then speaks of the
    // lines as a whole.
    if (lines.empty()) lines = "its lines";
    out.push_back("Batch " + std::to_string(b.batch) + ": " + lines + " not as sealed (record " +
                  std::to_string(b.record) + "): changed outside the program");
  }
  // Without a trail all posted batches are unsealed, so one line with their count replaces a
  // message for each.
  if (!v.present && !v.unsealed.empty()) {
    // A ledger made before the trail: its next change begins it.
    out.push_back("No audit trail yet: " + std::to_string(v.unsealed.size()) +
                  " posted batches are sealed by the ledger's next change");
  } else {
    for (int batch : v.unsealed) {
      out.push_back("Batch " + std::to_string(batch) +
                    ": posted, but no record of the trail seals it");
    }
  }
  if (v.records > 0) {
    out.push_back("Chain value of record " + std::to_string(v.last_record) + ": " + v.last_chain);
  }
  const std::string counts = std::to_string(v.records) + " records, " +
                             std::to_string(v.sealed_batches) + " batches sealed";
  // The closing line is written for every verdict, even when there are no records, so the result
  // is never empty.
  out.push_back(v.whole() ? "Audit trail whole: " + counts : "Audit trail not whole: " + counts);
  return out;
}

}  // namespace kav
