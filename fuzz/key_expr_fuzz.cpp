// Compiles arbitrary text as a key expression against a fixed layout and,
// when it compiles, evaluates it on sound and damaged records and converts
// search values with it. Nothing may crash or read out of bounds; failures
// must be KavError.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/values/error.h"
#include "platform/storage/key_expr.h"
#include "platform/storage/record_layout.h"

namespace {

const kav::RecordLayout& Fields() {
  static const kav::RecordLayout layout(kav::Layout{
      {"TRNACC", kav::FieldType::kChar, 8, 0},
      {"TRNAMT", kav::FieldType::kNumeric, 11, 2},
      {"TRNBATCHID", kav::FieldType::kNumeric, 5, 0},
      {"TRNDATE", kav::FieldType::kDate, 8, 0},
      {"TRNPOST", kav::FieldType::kLogical, 1, 0},
      {"TRNNARR1", kav::FieldType::kChar, 25, 0},
  });
  return layout;
}

const std::vector<std::string>& Records() {
  static const std::vector<std::string> records = {
      std::string(" 10001001    -12.50   4219870305T") + "Narration one            ",
      std::string("*        ***********ABCDE20231345X") + std::string(25, '\xFF'),
      std::string(" 99999999 999999.99-9999        ?") + std::string(25, ' '),
  };
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const std::string file = "FUZZ.IDX";
  try {
    kav::KeyExpr key = kav::KeyExpr::Compile(text, Fields(), file);
    if (key.width() <= 0 || key.width() > kav::KeyExpr::kMaxWidth) __builtin_trap();
    std::string out(static_cast<size_t>(key.width()), '\0');
    for (size_t i = 0; i < Records().size(); ++i) {
      try {
        key.Evaluate(Records()[i].data(), static_cast<uint32_t>(i + 1), file, out.data());
      } catch (const kav::KavError&) {
      }
    }
    (void)key.SeekKey(std::string_view("1000"));
    (void)key.SeekKey(-3.25);
    (void)key.SeekKey(1e300);
    (void)key.SeekKey(kav::Date::FromYmd(1987, 3, 5));
  } catch (const kav::KavError&) {
  }
  return 0;
}
