#include "banking/statement_file.h"

#include <fstream>
#include <system_error>

#include "banking/statement_camt.h"
#include "banking/statement_mt940.h"
#include "banking/statement_ofx.h"
#include "banking/statement_text.h"

namespace kav {
namespace {

// The widest refusal: kav-import puts "kav-import: " before it, and the
// whole line must still fit the 79 columns of a terminal.
constexpr size_t kRefusalWidth = 67;
// A long name is shown by its start and its end, but never by fewer
// characters than these.
constexpr size_t kShortestName = 16;

// `text` cut to `width` at a word's end, so that no word is left in halves.
std::string WordsUpTo(std::string_view text, size_t width) {
  if (text.size() <= width) return std::string(text);
  size_t cut = text.rfind(' ', width);
  if (cut == std::string_view::npos || cut == 0) cut = width;
  while (cut > 0 && (text[cut - 1] == ' ' || text[cut - 1] == ',' || text[cut - 1] == ':')) --cut;
  return std::string(text.substr(0, cut));
}

// "NAME line N: what" in kRefusalWidth columns: a long name gives up its
// middle first, then the words at the end of `what` go.
std::string Refusal(std::string_view name, int line, std::string_view what) {
  const std::string where = " line " + std::to_string(line) + ": ";
  std::string shown(name);
  const size_t room =
      kRefusalWidth > where.size() + what.size() ? kRefusalWidth - where.size() - what.size() : 0;
  const size_t width = room > kShortestName ? room : kShortestName;
  if (shown.size() > width) {
    const size_t head = (width - 3) / 2;
    const size_t tail = width - 3 - head;
    shown =
        std::string(name.substr(0, head)) + "..." + std::string(name.substr(name.size() - tail));
  }
  const size_t left = kRefusalWidth - shown.size() - where.size();
  std::string out = shown + where + WordsUpTo(what, left);
  // What a reader quotes is the file's own bytes (NULs of a UTF-16 file,
  // UTF-8 the screen would show as other characters): printable ASCII only.
  for (char& c : out) {
    if (c < 32 || c > 126) c = '?';
  }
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
          read.no_csv_layout = true;
          RefuseStatement(1, "not OFX, camt.053 or MT940; no CSV layout");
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
