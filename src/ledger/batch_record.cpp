/*
 * Carries one batch record between a table and a BatchRecord. WriteTo reads the current record and
 * gives it to Store to compare with, so the caller must have positioned the table; AppendTo adds a
 * blank record and passes null, which makes Store write every field.
 */
#include "ledger/batch_record.h"

#include "ledger/record_fields.h"

namespace kav {
namespace {

// Writes the fields of `r` that differ from `held`, every field without it:
// a field a change leaves alone keeps its bytes.
void Store(const BatchRecord& r, Table& batches, const BatchRecord* held) {
  // Comes before the first Set call, so a refused number leaves the fields unwritten.
  RequireFits(batches, "BATID", r.BATID);
  // If only BATPOST goes from false to true, the other five comparisons find equality and BATPOST
  // alone is written.
  const auto changed = [&](auto BatchRecord::*field) { return !held || r.*field != held->*field; };
  if (changed(&BatchRecord::BATID)) batches.SetInt("BATID", r.BATID);
  if (changed(&BatchRecord::BATTYPE)) batches.SetStr("BATTYPE", r.BATTYPE);
  if (changed(&BatchRecord::BATDATE)) batches.SetDate("BATDATE", r.BATDATE);
  if (changed(&BatchRecord::BATDATEPST)) batches.SetDate("BATDATEPST", r.BATDATEPST);
  if (changed(&BatchRecord::BATPOST)) batches.SetBool("BATPOST", r.BATPOST);
  if (changed(&BatchRecord::BATCLOSED)) batches.SetBool("BATCLOSED", r.BATCLOSED);
}

}  // namespace

BatchRecord BatchRecord::Read(const Table& batches) {
  BatchRecord r;
  r.BATID = static_cast<int>(batches.Int("BATID"));
  r.BATTYPE = batches.Str("BATTYPE");
  r.BATDATE = batches.DateOf("BATDATE");
  r.BATDATEPST = batches.DateOf("BATDATEPST");
  r.BATPOST = batches.Bool("BATPOST");
  r.BATCLOSED = batches.Bool("BATCLOSED");
  return r;
}

void BatchRecord::WriteTo(Table& batches) const {
  const BatchRecord held = Read(batches);
  Store(*this, batches, &held);
}

void BatchRecord::AppendTo(Table& batches) const {
  batches.AppendBlank();
  Store(*this, batches, nullptr);
}

}  // namespace kav
