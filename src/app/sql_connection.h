// A connection to the database that holds the SQL mirror, SQLite or
// PostgreSQL behind one interface: statements of the program's own text,
// values only ever as bound parameters, bulk loading of rows, and failures
// as one line (SqlError).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/values/date.h"
#include "platform/values/money.h"

namespace kav {

enum class SqlDialect { kSqlite, kPostgres };

// A value bound to a statement or loaded into a row: NULL, a whole number,
// text (UTF-8), an amount, a date (the empty date is NULL) or a truth value.
using SqlValue = std::variant<std::monostate, int64_t, std::string, Money, Date, bool>;
using SqlRow = std::vector<SqlValue>;
// A row read back: each value as the database writes it as text, nullopt
// for NULL.
using SqlTextRow = std::vector<std::optional<std::string>>;

// What failed, in one line, as the database said it.
class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Appends rows to one table; nothing is visible outside the run's
// transaction until it commits.
class SqlLoader {
 public:
  virtual ~SqlLoader() = default;
  // One row, its values in the order of the columns given to Load.
  virtual void Add(const SqlRow& row) = 0;
  // Ends the load; a loader destroyed without Finish leaves the transaction
  // to be rolled back.
  virtual void Finish() = 0;
};

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual SqlDialect dialect() const = 0;
  // Runs statements of the program's own text, which holds no value from
  // outside. Throws SqlError.
  virtual void Execute(std::string_view sql) = 0;
  // One statement with $1, $2, ... bound to `params`; the rows it gives.
  virtual std::vector<SqlTextRow> Query(std::string_view sql,
                                        const std::vector<SqlValue>& params = {}) = 0;
  // Starts loading rows into `table` with these columns.
  virtual std::unique_ptr<SqlLoader> Load(std::string_view table,
                                          const std::vector<std::string>& columns) = 0;
};

}  // namespace kav
