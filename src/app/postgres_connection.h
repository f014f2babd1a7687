// The SQL mirror's connection to a PostgreSQL server (libpq). Amounts go in
// as exact decimal text into NUMERIC(15,2), dates as ISO text, text as UTF-8;
// bulk rows through COPY, every other value as a bound parameter.
#pragma once

#include <memory>
#include <string>

#include "app/sql_connection.h"

namespace kav {

// Connects with the libpq connection string `conninfo`, text in UTF-8 and
// dates in ISO style. A conninfo that
// names a password is refused before any connection is tried: the password
// comes from PGPASSFILE or the service file, never from a command line.
// Throws SqlError with one line.
std::unique_ptr<SqlConnection> ConnectPostgres(const std::string& conninfo);

// Whether `conninfo` can be parsed and names no password; the one line of
// what is wrong otherwise.
std::string CheckConninfo(const std::string& conninfo);

}  // namespace kav
