// The check of the audit trail: the chain recomputed from the first record
// to the last, and every posted batch's lines against the latest seal the
// trail holds for it. What it finds is put in lines for the command line and
// the repair menu's check report.
#pragma once

#include <string>
#include <vector>

#include "ledger/books.h"

namespace kav {

// A batch whose lines no longer match its latest seal.
struct BrokenSeal {
  int batch = 0;
  int64_t record = 0;              // the record that sealed it
  std::vector<std::string> lines;  // "line 3", "line 9 missing", "line 10 added"
};

// A later seal of a batch posted before: a change of posted lines that the
// program made and recorded (the repair's fix).
struct LoggedChange {
  int batch = 0;
  int64_t record = 0;
  std::string what;  // the record's words
  std::string function;
};

struct TrailVerdict {
  bool present = false;    // the trail's table exists
  int64_t records = 0;     // records read
  int sealed_batches = 0;  // posted batches whose lines match their seal
  std::string damage;      // the trail's table damage (DamageNotice), if any
  int64_t broken_at = 0;   // the first record whose chain breaks; 0: none
  std::string broken_why;  // "is missing", "was changed"
  // The chain value of the last record, as stored: noted outside the ledger,
  // it shows later whether the trail up to there was rewritten whole.
  int64_t last_record = 0;
  std::string last_chain;
  std::vector<BrokenSeal> broken_seals;
  std::vector<int> unsealed;  // posted batches no record seals
  std::vector<LoggedChange> logged;

  bool whole() const {
    return damage.empty() && broken_at == 0 && broken_seals.empty() && unsealed.empty();
  }
};

// Recomputes the chain of the trail of `books` and the seal of every posted
// batch from TRNFILE (of batch `only_batch` alone when it is not 0), reading
// only. Throws KavError when a table cannot be read at all.
TrailVerdict VerifyTrail(const Books& books, int only_batch = 0);

// The lines of `batch` that do not match its latest seal ("line 3", "line 9
// missing"); none when they all do or the batch has no seal.
std::vector<std::string> NotAsSealed(const Books& books, int batch);

// What `v` found, one line each, the last one the summary: "Audit trail
// whole: N records, M batches sealed", or "Audit trail not whole: ...".
std::vector<std::string> VerdictLines(const TrailVerdict& v);

}  // namespace kav
