#include "banking/statement_file.h"

#include <fstream>
#include <system_error>

#include "banking/statement_camt.h"
#include "banking/statement_mt940.h"
#include "banking/statement_ofx.h"
#include "banking/statement_text.h"

namespace kav {
namespace {

// "NAME line N: what", cut to the 79 columns of the message line; a long
// name gives up its middle first.
std::string Refusal(std::string_view name, int line, std::string_view what) {
  constexpr size_t kLongestName = 30;
  std::string shown(name);
  if (shown.size() > kLongestName) {
    shown = std::string(name.substr(0, 13)) + "..." + std::string(name.substr(name.size() - 14));
  }
  std::string out = shown + " line " + std::to_string(line) + ": " + std::string(what);
  if (out.size() > 79) out.resize(79);
  return out;
}

}  // namespace

const char* StatementFormatName(StatementFormat format) {
  switch (format) {
    case StatementFormat::kOfx:
      return "OFX";
    case StatementFormat::kCamt053:
      return "camt.053";
    case StatementFormat::kMt940:
      return "MT940";
    case StatementFormat::kCsv:
      return "CSV";
  }
  return "?";
}

std::string IsoDate(Date day) {
  if (day.IsEmpty()) return {};
  const std::string s = day.Dtos();
  return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
}

StatementFormat StatementFormatOf(std::string_view bytes) {
  if (LooksLikeOfx(bytes)) return StatementFormat::kOfx;
  if (LooksLikeCamt053(bytes)) return StatementFormat::kCamt053;
  if (LooksLikeMt940(bytes)) return StatementFormat::kMt940;
  return StatementFormat::kCsv;
}

StatementRead ReadStatementBytes(std::string_view bytes, std::string_view name,
                                 const CsvMapping* csv) {
  StatementRead read;
  try {
    if (bytes.size() > kMaxStatementBytes) RefuseStatement(1, "larger than 64 MiB");
    switch (StatementFormatOf(bytes)) {
      case StatementFormat::kOfx:
        read.file = ReadOfx(bytes);
        break;
      case StatementFormat::kCamt053:
        read.file = ReadCamt053(bytes);
        break;
      case StatementFormat::kMt940:
        read.file = ReadMt940(bytes);
        break;
      case StatementFormat::kCsv:
        if (csv == nullptr) {
          RefuseStatement(1, "not OFX, camt.053 or MT940, and the bank has no CSV layout");
        }
        read.file = ReadCsv(bytes, *csv);
        break;
    }
  } catch (const StatementError& e) {
    read.file.reset();
    read.error = Refusal(name, e.line, e.what);
  } catch (const std::bad_alloc&) {
    read.file.reset();
    read.error = Refusal(name, 1, "too large to read");
  }
  return read;
}

StatementRead ReadStatementFile(const std::filesystem::path& path, const CsvMapping* csv) {
  const std::string name = path.filename().string();
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || !std::filesystem::is_regular_file(path, ec)) {
    return {std::nullopt, Refusal(name, 1, "cannot be read")};
  }
  if (size > kMaxStatementBytes) return {std::nullopt, Refusal(name, 1, "larger than 64 MiB")};
  std::ifstream in(path, std::ios::binary);
  std::string bytes(size, '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) {
    return {std::nullopt, Refusal(name, 1, "cannot be read")};
  }
  return ReadStatementBytes(bytes, name, csv);
}

}  // namespace kav
