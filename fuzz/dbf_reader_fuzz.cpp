// Feeds arbitrary bytes to the DBF reader as a table file: the structure
// check on its own, then a full open, a walk over every record and field,
// the record check and a repair. Nothing may crash, hang or read out of
// bounds; failures must be KavError.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "platform/storage/dbf_reader.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"

namespace {

using kav::fuzz::WorkDir;

void Walk(kav::Table& t) {
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    for (const kav::FieldDef& f : t.fields()) {
      try {
        switch (f.type) {
          case kav::FieldType::kChar:
            (void)t.Str(f.name);
            break;
          case kav::FieldType::kNumeric:
            (void)t.Cents(f.name);
            (void)t.Num(f.name);
            break;
          case kav::FieldType::kDate:
            (void)t.DateOf(f.name);
            break;
          case kav::FieldType::kLogical:
            (void)t.Bool(f.name);
            break;
        }
      } catch (const kav::KavError&) {
      }
    }
  }
  t.GoBottom();
  t.Skip(-3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kav::DbfStructure s;
  (void)kav::ReadDbfStructure(bytes, &s);

  kav::fuzz::WriteBytes(WorkDir() / "FUZZ.DBF", bytes);
  kav::DataDir dir(WorkDir());
  try {
    kav::Table t = kav::Table::Open(dir, "FUZZ");
    Walk(t);
    (void)t.CheckRecords();
    if (!t.fields().empty() && t.fields()[0].type == kav::FieldType::kChar) {
      try {
        t.IndexOn(t.fields()[0].name, "FUZZ");
        Walk(t);
        (void)t.Seek("A");
      } catch (const kav::KavError&) {
      }
    }
  } catch (const kav::KavError&) {
  }
  try {
    (void)kav::Table::Repair(dir, "FUZZ");
    kav::Table t = kav::Table::Open(dir, "FUZZ");
    if (!t.Problems().empty()) std::abort();  // a repaired table opens sound
    Walk(t);
  } catch (const kav::KavError&) {
  }
  return 0;
}
