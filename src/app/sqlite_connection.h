// The SQL mirror's connection to an SQLite file (libsqlite3). Amounts are
// stored as whole cents (INTEGER), dates as ISO text, truth values as 0 or 1,
// so that every figure reads back exact.
#pragma once

#include <filesystem>
#include <memory>

#include "app/sql_connection.h"

namespace kav {

// Opens `file`, made when missing, with foreign keys enforced. `max_pages`
// above 0 caps the file's size in pages (a full disk, for the tests).
// Throws SqlError when it cannot be opened.
std::unique_ptr<SqlConnection> OpenSqlite(const std::filesystem::path& file, int max_pages = 0);

}  // namespace kav
