// Reading a bank's statement file whatever its kind: the kind is told from
// the content (OFX, camt.053, MT940), never from the name, and anything else
// is read as the bank's CSV export when the bank has a CSV layout.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "banking/statement.h"
#include "banking/statement_csv.h"

namespace kav {

// What reading gave: the statements, or the one line saying why the file is
// refused ("FILE line N: what"), which fits the message line and, after a
// program's name, a terminal's line.
struct [[nodiscard]] StatementRead {
  std::optional<StatementFile> file;
  std::string error;
  // The file is none of the formats told by content and the bank has no CSV
  // layout to read it with: the layout can be asked for.
  bool no_csv_layout = false;
  bool ok() const { return file.has_value(); }
};

// The kind of statement `bytes` (the start of a file is enough) hold by
// their content: OFX, camt.053 or MT940, and CSV for anything else.
StatementFormat StatementFormatOf(std::string_view bytes);

// Reads `bytes`, the content of the file called `name`. `csv` is the bank's
// CSV layout, or null when it has none (a CSV file is then refused). Never
// throws for any bytes.
StatementRead ReadStatementBytes(std::string_view bytes, std::string_view name,
                                 const CsvMapping* csv);

// Reads the file at `path` as ReadStatementBytes does; a file that cannot be
// read, or is larger than 64 MiB, is refused before anything is parsed.
StatementRead ReadStatementFile(const std::filesystem::path& path, const CsvMapping* csv);

}  // namespace kav
