/*
 * Writes the audit trail: each change becomes one record, chained by hash to the record before it,
 * and a change that names a batch also stores a seal and line digests. RecordChange is the way in:
 * it checks the records table, starts a Transaction, and hands the change to a Trail, which holds
 * the last sequence number and chain value between appends. Damage found later, in the digests
 * table, travels out as a DamagedTrail exception and comes back to the caller as a refusal.
 * Differences and RecordValues prepare the old and new texts that callers put into a change.
 */
#include "ledger/audit_trail.h"

#include <time.h>

#include <chrono>
#include <map>
#include <optional>

#include "ledger/file_set.h"
#include "ledger/layouts.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "platform/values/text.h"

namespace kav {
namespace {

constexpr char kUnit = '\x1f';

std::string UtcNow() {
  const time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

// A field's value as text: character fields as stored, numbers as digits,
// dates as YYYYMMDD, logicals as T or F; "?" for a number that does not read.
std::string FieldText(const Table& t, const FieldDef& f) {
  // Catching the error here lets ChainOf finish over a record with an unreadable number; the "?"
  // goes into the hash in its place.
  try {
    switch (f.type) {
      case FieldType::kChar:
        return t.Str(f.name);
      case FieldType::kNumeric:
        return f.decimals == 0 ? std::to_string(t.Int(f.name)) : ToString(t.Cents(f.name));
      case FieldType::kDate:
        return t.DateOf(f.name).Dtos();
      case FieldType::kLogical:
        return t.Bool(f.name) ? "T" : "F";
      default:
        return "";
    }
  } catch (const KavError&) {
    return "?";
  }
}

// The posted batches of the ledger and the lines of each, in line order, in
// one pass over the history.
std::map<int, std::vector<TransactionLine>> PostedBatchLines(const Books& books) {
  std::map<int, std::vector<TransactionLine>> posted;
  // Settings can change in a folder that holds no ledger yet.
  if (!books.dir.Exists(books.files.BATFILE, ".DBF") ||
      !books.dir.Exists(books.files.TRNFILE, ".DBF")) {
    return posted;
  }
  Table batches = Table::Open(books.dir, books.files.BATFILE);
  for (batches.GoTop(); !batches.Eof(); batches.Skip()) {
    // Indexing creates the entry even if no line follows, so a posted batch without lines is still
    // in the map and still gets its seal.
    if (batches.Bool("BATPOST")) posted[static_cast<int>(batches.Int("BATID"))];
  }
  if (posted.empty()) return posted;
  Table history = Table::Open(books.dir, books.files.TRNFILE);
  for (history.GoTop(); !history.Eof(); history.Skip()) {
    // Lines whose batch is not in the map, such as those of an unposted batch, are passed over.
    auto it = posted.find(static_cast<int>(history.Int("TRNBATCHID")));
    if (it != posted.end()) it->second.push_back(TransactionLine::Read(history));
  }
  return posted;
}

std::vector<TransactionLine> LinesOfBatch(const Books& books, int batch) {
  std::vector<TransactionLine> lines;
  // Through the history's batch index: the batch's lines alone, in record
  // order.
  Table history = Table::Open(books.dir, books.files.TRNFILE, {books.files.TRNFILE});
  // A batch without lines in the history is no error; it yields an empty list and is sealed with a
  // line count of 0.
  if (!history.Seek(static_cast<double>(batch))) return lines;
  for (; !history.Eof() && history.Int("TRNBATCHID") == batch; history.Skip()) {
    lines.push_back(TransactionLine::Read(history));
  }
  return lines;
}

// A table of the trail that is not a table at all, in the words of the
// message line: the change is refused as for a damaged one.
Refusal Unreadable(const std::string& name, std::string_view advice) {
  return Refusal(name + ".DBF cannot be read as a table" + std::string(advice));
}

// A damaged table of the trail, found as it is opened for a record.
struct DamagedTrail {
  // Thrown by Seal in the middle of a record, where no refusal can be returned; RecordChange
  // catches it and returns this refusal.
  Refusal refusal;
};

// The trail's two tables, open for appending; the digests only once a
// record seals a batch.
class Trail {
 public:
  // Takes up the chain where the last record left it. In an empty table GoBottom leaves Eof true,
  // so seq_ stays 0, the first record becomes 1 and its chain builds on kChainStart.
  Trail(const Books& books, Table records) : books_(books), records_(std::move(records)) {
    records_.GoBottom();
    if (!records_.Eof()) {
      seq_ = records_.Int("AUDSEQ");
      chain_ = records_.Str("AUDCHAIN");
    }
  }

  // Fills one new record in a fixed order: the plain fields, then the seal fields, and the chain
  // value last, because ChainOf reads the finished record back from the table. A field set after
  // that would not be covered by the hash, and checking the chain would report the record as
  // changed.
  void Append(const AuditChange& change) {
    const AuditActor who = books_.actor ? books_.actor() : AuditActor{};
    records_.AppendBlank();
    // The number is raised before Seal runs, because the digest records carry seq_ to point back
    // to this record.
    records_.SetInt("AUDSEQ", ++seq_);
    records_.SetStr("AUDUTC", who.utc.empty() ? UtcNow() : who.utc);
    records_.SetDate("AUDDATE", who.session_date);
    records_.SetInt("AUDUSER", who.user);
    records_.SetStr("AUDFUNC", who.function);
    records_.SetStr("AUDWHAT", change.what);
    records_.SetStr("AUDOLD", change.old_value);
    records_.SetStr("AUDNEW", change.new_value);
    if (change.batch != 0) {
      // Owns the lines read from the history. The SealedFields built from them hold only string
      // views, so this vector must outlive the call to Seal.
      std::vector<TransactionLine> read;
      std::vector<SealedFields> lines = change.lines;
      // A separate flag is needed because an empty list that was given means a batch without
      // lines, not lines still to be read.
      if (!change.lines_given) {
        read = LinesOfBatch(books_, change.batch);
        lines.clear();
        for (const TransactionLine& l : read) lines.push_back(SealedFieldsOf(l));
      }
      Seal(change.batch, lines);
    }
    chain_ = ChainOf(chain_, records_);
    records_.SetStr("AUDCHAIN", chain_);
  }

 private:
  // Hashes the lines in order, stores their digests in packed records and writes the batch, line
  // count and seal into the current record of records_. Append must therefore have added that
  // record already and must not move off it.
  void Seal(int batch, const std::vector<SealedFields>& lines) {
    // Opened or created at the first seal and then kept, so a run over many batches opens and
    // checks the table once.
    if (!digests_) {
      const std::string name = SealLinesTableName(books_.PROJID);
      if (books_.dir.Exists(name, ".DBF")) {
        try {
          digests_.emplace(Table::Open(books_.dir, name));
        } catch (const KavError&) {
          throw DamagedTrail{Unreadable(name, kUseRepair)};
        }
        if (Refusal r = DamageNotice({&*digests_})) throw DamagedTrail{r};
      } else {
        digests_.emplace(Table::Create(books_.dir, name, SealLinesLayout()));
      }
    }
    Table& digests = *digests_;
    BatchSeal seal;
    std::string run;
    int first = 1;
    // Writes the collected digests as one record. With 40 lines the first record has AULFIRST 1
    // and 31 digests (248 characters), and the second has AULFIRST 32 and the remaining 9.
    auto flush = [&] {
      digests.AppendBlank();
      digests.SetInt("AULSEQ", seq_);
      digests.SetInt("AULBATCH", batch);
      digests.SetInt("AULFIRST", first);
      digests.SetStr("AULHASH", run);
      first += static_cast<int>(run.size() / kDigestHexWidth);
      run.clear();
    };
    for (const SealedFields& line : lines) {
      run += LineDigestHex(seal.Add(line));
      if (run.size() == kDigestsPerRecord * kDigestHexWidth) flush();
    }
    // Writes the last, partly filled run; a line count that is a multiple of 31, or zero, leaves
    // nothing to write here.
    if (!run.empty()) flush();
    records_.SetInt("AUDBATCH", batch);
    records_.SetInt("AUDLINES", seal.lines());
    records_.SetStr("AUDSEAL", seal.Hex());
  }

  const Books& books_;
  Table records_;
  std::optional<Table> digests_;
  int64_t seq_ = 0;
  std::string chain_ = std::string(kChainStart);
};

}  // namespace

std::string AuditTableName(int PROJID) { return std::string(kAuditCode) + LedgerSuffix(PROJID); }
std::string SealLinesTableName(int PROJID) {
  return std::string(kSealLinesCode) + LedgerSuffix(PROJID);
}

AuditChange Did(std::string what) {
  AuditChange change;
  change.what = std::move(what);
  return change;
}

// A table that does not exist is skipped, as the trail may not have been started or may not have
// sealed a batch yet.
Refusal AuditDamage(const Books& books, std::string_view advice) {
  for (const std::string& name : {AuditTableName(books.PROJID), SealLinesTableName(books.PROJID)}) {
    if (!books.dir.Exists(name, ".DBF")) continue;
    try {
      const Table t = Table::Open(books.dir, name);
      if (Refusal r = DamageNotice({&t}, advice)) return r;
    } catch (const KavError&) {
      return Unreadable(name, advice);
    }
  }
  return {};
}

// The records table is opened and checked before the Transaction starts, so a refusal at that
// stage comes before any write. The opened table is then moved into the Trail instead of being
// opened twice.
Refusal RecordChange(const Books& books, const AuditChange& change) {
  const std::string records = AuditTableName(books.PROJID);
  std::optional<Table> trail_records;
  if (books.dir.Exists(records, ".DBF")) {
    try {
      trail_records.emplace(Table::Open(books.dir, records));
    } catch (const KavError&) {
      return Unreadable(records, kUseRepair);
    }
    if (Refusal r = DamageNotice({&*trail_records})) return r;
  }
  try {
    Transaction within(books.dir);
    if (!trail_records) {
      // The first change of a ledger that had no trail: the batches posted
      // before it are sealed as they are now, so that every posted batch is.
      Trail trail(books, Table::Create(books.dir, records, AuditLayout()));
      for (const auto& [batch, lines] : PostedBatchLines(books)) {
        // Without this the batch would be sealed twice, and its second record would later be
        // reported as a logged change.
        if (batch == change.batch) continue;  // sealed by the change itself
        AuditChange found =
            Did("batch " + std::to_string(batch) + " sealed as found when the trail began");
        found.batch = batch;
        found.lines_given = true;
        for (const TransactionLine& l : lines) found.lines.push_back(SealedFieldsOf(l));
        trail.Append(found);
      }
      // Comes after the batches sealed as found, so the change that started the trail is its last
      // record.
      trail.Append(change);
    } else {
      Trail trail(books, std::move(*trail_records));
      trail.Append(change);
    }
    // A DamagedTrail exception leaves the block before this line, so the Transaction is not
    // committed for a refused change.
    within.Commit();
  } catch (const DamagedTrail& damaged) {
    return damaged.refusal;
  }
  return {};
}

// Hashes the previous value and then every field in table order, each led by a separator so that
// "ab", "c" and "a", "bc" give different text. Writing and checking share this function, so
// altering the field order or FieldText would make existing records fail the check.
std::string ChainOf(std::string_view previous, const Table& audit) {
  std::string text(previous);
  for (const FieldDef& f : audit.fields()) {
    // This field holds the result itself and is not yet set when the record is written, so it
    // cannot be part of its own hash.
    if (f.name == "AUDCHAIN") continue;
    text.push_back(kUnit);
    text += FieldText(audit, f);
  }
  return Sha256Hex(text);
}

// A name found on one side only counts as a difference. Before A=1, B=2 and after A=1, B=3, C=4
// give the old text "B=2" and the new text "B=3; C=4". The maps serve lookup only; the order of
// the texts follows the vectors passed in.
ChangedValues Differences(const std::vector<std::pair<std::string, std::string>>& before,
                          const std::vector<std::pair<std::string, std::string>>& after) {
  ChangedValues out;
  auto add = [](std::string& to, const std::string& name, const std::string& value) {
    if (!to.empty()) to += "; ";
    to += name + "=" + value;
  };
  std::map<std::string, std::string> old_values(before.begin(), before.end());
  std::map<std::string, std::string> new_values(after.begin(), after.end());
  for (const auto& [name, value] : before) {
    auto it = new_values.find(name);
    if (it == new_values.end() || it->second != value) add(out.old_value, name, value);
  }
  for (const auto& [name, value] : after) {
    auto it = old_values.find(name);
    if (it == old_values.end() || it->second != value) add(out.new_value, name, value);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> RecordValues(
    const Table& t, const std::vector<std::string_view>& skip) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const FieldDef& f : t.fields()) {
    bool skipped = false;
    for (std::string_view s : skip) skipped = skipped || EqualsIgnoreCase(s, f.name);
    if (skipped) continue;
    values.emplace_back(f.name, std::string(Trim(FieldText(t, f))));
  }
  return values;
}

}  // namespace kav
