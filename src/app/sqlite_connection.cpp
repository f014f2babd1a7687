/*
 * Carries out the mirror's SQL connection on libsqlite3. A query prepares a Statement, binds its
 * values and steps through the rows, while a loader keeps one prepared INSERT and binds it again
 * for each row. Values go in by their type and come back as text, so an amount of 12.34 is stored
 * as 1234 and read back as "1234". SQLite errors that are checked here are thrown as SqlError with
 * the database's own message. No transaction is begun or committed here; that is left to the SQL
 * the caller executes.
 */
#include "app/sqlite_connection.h"
#include "shell/report_rows.h"

#include <sqlite3.h>

#include <string>

namespace kav {

namespace {

// Owns one prepared statement and finalizes it; a copy would finalize it twice, so copying is
// ruled out. The database handle is only borrowed.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) : db_(db) {
    // The length is passed because a string_view need not end in a NUL. With no tail pointer,
    // anything after the first statement is ignored.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
      throw SqlError(sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binds `params` to $1, $2, ... wherever they stand in the statement.
  void Bind(const std::vector<SqlValue>& params) {
    // SQLite refuses to bind to a statement that has been stepped and not reset. The reset keeps
    // old bindings, so a parameter not bound again retains its last value.
    sqlite3_reset(stmt_);
    for (size_t i = 0; i < params.size(); ++i) {
      const std::string name = "$" + std::to_string(i + 1);
      // SQLite treats "$1" as a name, not a position, so the index is looked up. A name used twice
      // has one index, and 0 means the statement does not use that value.
      const int at = sqlite3_bind_parameter_index(stmt_, name.c_str());
      if (at == 0) continue;
      Check(BindOne(at, params[i]));
    }
  }

  // One step: true while rows come.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqlError(sqlite3_errmsg(db_));
  }

  SqlTextRow Row() const {
    SqlTextRow row;
    const int n = sqlite3_column_count(stmt_);
    for (int i = 0; i < n; ++i) {
      if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) {
        row.emplace_back();
      } else {
        // The text must be fetched before its length: this call may convert the value, and
        // sqlite3_column_bytes then counts the converted bytes.
        const unsigned char* text = sqlite3_column_text(stmt_, i);
        row.emplace_back(std::string(reinterpret_cast<const char*>(text),
                                     static_cast<size_t>(sqlite3_column_bytes(stmt_, i))));
      }
    }
    return row;
  }

 private:
  int BindOne(int at, const SqlValue& v) {
    struct Binder {
      sqlite3_stmt* s;
      int at;
      int operator()(std::monostate) const { return sqlite3_bind_null(s, at); }
      int operator()(int64_t n) const { return sqlite3_bind_int64(s, at, n); }
      int operator()(const std::string& t) const {
        return sqlite3_bind_text(s, at, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      }
      int operator()(Money m) const { return sqlite3_bind_int64(s, at, m.cents()); }
      int operator()(Date d) const {
        if (d.IsEmpty()) return sqlite3_bind_null(s, at);
        const std::string iso = RowDate(d);
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because `iso` is gone when this
        // returns.
        return sqlite3_bind_text(s, at, iso.data(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
      }
      int operator()(bool b) const { return sqlite3_bind_int(s, at, b ? 1 : 0); }
    };
    return std::visit(Binder{stmt_, at}, v);
  }

  void Check(int rc) const {
    if (rc != SQLITE_OK) throw SqlError(sqlite3_errmsg(db_));
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteLoader : public SqlLoader {
 public:
  SqliteLoader(sqlite3* db, std::string_view table, const std::vector<std::string>& columns)
      : insert_(db, InsertText(table, columns)), columns_(columns.size()) {}

  void Add(const SqlRow& row) override {
    // Too few values would silently repeat those of the row before, since bindings outlast a
    // reset, and Bind would skip surplus ones.
    if (row.size() != columns_) throw SqlError("a row of the wrong number of values");
    insert_.Bind(row);
    insert_.Step();
  }
  void Finish() override {}

 private:
  // For table "t" with columns "a" and "b" this gives INSERT INTO t (a, b) VALUES ($1, $2). Names
  // go in unquoted, so they must be valid SQL as they stand.
  static std::string InsertText(std::string_view table, const std::vector<std::string>& columns) {
    std::string sql = "INSERT INTO " + std::string(table) + " (";
    std::string values;
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) {
        sql += ", ";
        values += ", ";
      }
      sql += columns[i];
      values += "$" + std::to_string(i + 1);
    }
    return sql + ") VALUES (" + values + ")";
  }

  Statement insert_;
  size_t columns_;
};

class SqliteConnection : public SqlConnection {
 public:
  explicit SqliteConnection(sqlite3* db) : db_(db) {}
  // With sqlite3_close_v2 the handle lives on until the last statement on it, such as a loader's,
  // is finalized.
  ~SqliteConnection() override { sqlite3_close_v2(db_); }

  SqlDialect dialect() const override { return SqlDialect::kSqlite; }

  void Execute(std::string_view sql) override {
    char* message = nullptr;
    if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      // The message is SQLite's allocation, so it is copied before being freed.
      std::string line = message != nullptr ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw SqlError(line);
    }
  }

  std::vector<SqlTextRow> Query(std::string_view sql,
                                const std::vector<SqlValue>& params) override {
    Statement st(db_, sql);
    st.Bind(params);
    std::vector<SqlTextRow> rows;
    while (st.Step()) rows.push_back(st.Row());
    return rows;
  }

  std::unique_ptr<SqlLoader> Load(std::string_view table,
                                  const std::vector<std::string>& columns) override {
    return std::make_unique<SqliteLoader>(db_, table, columns);
  }

 private:
  sqlite3* db_;
};

}  // namespace

std::unique_ptr<SqlConnection> OpenSqlite(const std::filesystem::path& file, int max_pages) {
  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and must be closed; the
    // message is therefore copied first.
    std::string line = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    throw SqlError("cannot open " + file.string() + ": " + line);
  }
  sqlite3_extended_result_codes(db, 0);
  // Another reader of the mirror may be in the middle of a query: wait a
  // while for it rather than fail at once.
  sqlite3_busy_timeout(db, 10000);
  auto connection = std::make_unique<SqliteConnection>(db);
  // SQLite keeps this setting per connection, not in the file, and ignores it inside a
  // transaction, so it is set on each opening before other work.
  connection->Execute("PRAGMA foreign_keys = ON");
  if (max_pages > 0) {
    connection->Execute("PRAGMA max_page_count = " + std::to_string(max_pages));
  }
  return connection;
}

}  // namespace kav
