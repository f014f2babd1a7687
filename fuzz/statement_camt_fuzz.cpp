// Reads arbitrary bytes as a camt.053 document. Nothing may crash, hang or read out
// of bounds; a refusal is a StatementError, and through the file reader one
// line.
#include <cstdint>
#include <string_view>

#include "banking/statement_camt.h"
#include "banking/statement_file.h"
#include "banking/statement_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    (void)kav::ReadCamt053(bytes);
  } catch (const kav::StatementError&) {
  }
  const kav::StatementRead read = kav::ReadStatementBytes(bytes, "FUZZ", nullptr);
  if (read.ok() == !read.error.empty()) __builtin_trap();
  return 0;
}
