/*
 * Runs statements, queries and bulk loads on a PostgreSQL server through libpq and turns its
 * failures into SqlError with one line of text. Bound parameters and COPY rows take their text
 * from the same conversion, so dates, amounts and nulls look alike on both paths. The connection
 * owns the PGconn and a loader only borrows it: a loader has to be finished or destroyed before
 * the next statement is run and before the connection goes.
 */
#include "app/postgres_connection.h"
#include "shell/report_rows.h"

#include <libpq-fe.h>

#include <string>

namespace kav {

namespace {

// libpq's messages end with a newline and may run to several lines; the
// first says what failed.
std::string FirstLine(const char* message) {
  std::string line = message != nullptr ? message : "";
  line = line.substr(0, line.find('\n'));
  // The prefix ends in two spaces, eight characters in all.
  if (line.rfind("ERROR:  ", 0) == 0) line.erase(0, 8);
  return line.empty() ? "the server gave no reason" : line;
}

// Returns the text of a value and sets is_null for NULL. The text is empty then, but an empty
// string is a value too, so callers have to test the flag and not the text.
std::string ValueText(const SqlValue& v, bool* is_null) {
  *is_null = false;
  struct Text {
    bool* is_null;
    std::string operator()(std::monostate) const {
      *is_null = true;
      return {};
    }
    std::string operator()(int64_t n) const { return std::to_string(n); }
    std::string operator()(const std::string& t) const { return t; }
    std::string operator()(Money m) const { return ToString(m); }
    std::string operator()(Date d) const {
      // An empty date has no ISO form and is stored as NULL.
      if (d.IsEmpty()) *is_null = true;
      return d.IsEmpty() ? std::string() : RowDate(d);
    }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
  };
  return std::visit(Text{is_null}, v);
}

// A value in COPY's text format: backslash, tab and line ends escaped, NULL
// as \N. This is data, not statement text.
void AppendCopyValue(const SqlValue& v, std::string& out) {
  bool is_null = false;
  const std::string text = ValueText(v, &is_null);
  if (is_null) {
    out += "\\N";
    return;
  }
  for (char c : text) {
    switch (c) {
      // Without the doubling, a text that is itself \N would be read back as NULL.
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
}

// Clears its PGresult on every way out, a throw from CheckResult included. It cannot be copied,
// since two owners would clear the same result twice.
class Result {
 public:
  explicit Result(PGresult* r) : r_(r) {}
  ~Result() { PQclear(r_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  PGresult* get() const { return r_; }

 private:
  PGresult* r_;
};

// The two success statuses stand in for each other, so Execute accepts a statement that returns
// rows and Query one that returns none; PGRES_COPY_IN has to match exactly. A null result counts
// as a fatal error, and its reason is then taken from the connection.
void CheckResult(PGconn* pg, const Result& r, ExecStatusType wanted) {
  const ExecStatusType got = r.get() != nullptr ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  const bool done = got == PGRES_COMMAND_OK || got == PGRES_TUPLES_OK;
  if (got == wanted || (done && (wanted == PGRES_COMMAND_OK || wanted == PGRES_TUPLES_OK))) return;
  const char* message = r.get() != nullptr ? PQresultErrorMessage(r.get()) : PQerrorMessage(pg);
  throw SqlError(FirstLine(message));
}

class PostgresLoader : public SqlLoader {
 public:
  PostgresLoader(PGconn* pg, std::string_view table, const std::vector<std::string>& columns)
      : pg_(pg), columns_(columns.size()) {
    std::string sql = "COPY " + std::string(table) + " (";
    // Columns a and b of table t give "COPY t (a, b) FROM STDIN".
    for (size_t i = 0; i < columns.size(); ++i) sql += (i > 0 ? ", " : "") + columns[i];
    sql += ") FROM STDIN";
    const Result r(PQexec(pg_, sql.c_str()));
    CheckResult(pg_, r, PGRES_COPY_IN);
    // Set only once the server has agreed to the copy; from here on either Finish or the
    // destructor has to end it.
    open_ = true;
  }
  ~PostgresLoader() override {
    if (open_) {
      // Abandoned: the copy fails, and with it the transaction.
      PQputCopyEnd(pg_, "abandoned");
      while (PGresult* r = PQgetResult(pg_)) PQclear(r);
    }
  }

  void Add(const SqlRow& row) override {
    // Checked before anything is appended, so the buffer holds whole rows only.
    if (row.size() != columns_) throw SqlError("a row of the wrong number of values");
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) buffer_ += '\t';
      AppendCopyValue(row[i], buffer_);
    }
    buffer_ += '\n';
    // Rows leave in blocks of about 1 MiB (1 << 20 is 1,048,576 bytes). A return from Add
    // therefore does not mean that the server has accepted the row; its complaint may come as late
    // as Finish.
    if (buffer_.size() >= (size_t{1} << 20)) Flush();
  }

  void Finish() override {
    Flush();
    // Cleared after the last block and before the end is sent: if Flush throws, the destructor
    // still abandons the copy, and if a later line throws, it does not end the copy twice.
    open_ = false;
    if (PQputCopyEnd(pg_, nullptr) != 1) throw SqlError(FirstLine(PQerrorMessage(pg_)));
    std::string failure;
    // Results are read until null even after a failure, as libpq takes no new command before that.
    // The first failure is the one reported.
    while (PGresult* raw = PQgetResult(pg_)) {
      const Result r(raw);
      if (PQresultStatus(raw) != PGRES_COMMAND_OK && failure.empty()) {
        failure = FirstLine(PQresultErrorMessage(raw));
      }
    }
    if (!failure.empty()) throw SqlError(failure);
  }

 private:
  void Flush() {
    if (buffer_.empty()) return;
    if (PQputCopyData(pg_, buffer_.data(), static_cast<int>(buffer_.size())) != 1) {
      throw SqlError(FirstLine(PQerrorMessage(pg_)));
    }
    buffer_.clear();
  }

  PGconn* pg_;
  size_t columns_;
  std::string buffer_;
  bool open_ = false;
};

class PostgresConnection : public SqlConnection {
 public:
  explicit PostgresConnection(PGconn* pg) : pg_(pg) {}
  ~PostgresConnection() override { PQfinish(pg_); }

  SqlDialect dialect() const override { return SqlDialect::kPostgres; }

  void Execute(std::string_view sql) override {
    const Result r(PQexec(pg_, std::string(sql).c_str()));
    CheckResult(pg_, r, PGRES_COMMAND_OK);
  }

  std::vector<SqlTextRow> Query(std::string_view sql,
                                const std::vector<SqlValue>& params) override {
    // Sized once and never resized, because values points into these strings.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
      bool is_null = false;
      texts[i] = ValueText(params[i], &is_null);
      values[i] = is_null ? nullptr : texts[i].c_str();
    }
    // No parameter types are given, so the server infers them from the statement; the final 0 asks
    // for results as text.
    const Result r(PQexecParams(pg_, std::string(sql).c_str(), static_cast<int>(params.size()),
                                nullptr, values.data(), nullptr, nullptr, 0));
    CheckResult(pg_, r, PGRES_TUPLES_OK);
    std::vector<SqlTextRow> rows;
    const int n = PQntuples(r.get());
    const int columns = PQnfields(r.get());
    for (int i = 0; i < n; ++i) {
      SqlTextRow row;
      for (int c = 0; c < columns; ++c) {
        // PQgetvalue gives an empty string for NULL as well, so only this test tells the two
        // apart.
        if (PQgetisnull(r.get(), i, c)) {
          row.emplace_back();
        } else {
          row.emplace_back(std::string(PQgetvalue(r.get(), i, c),
                                       static_cast<size_t>(PQgetlength(r.get(), i, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  std::unique_ptr<SqlLoader> Load(std::string_view table,
                                  const std::vector<std::string>& columns) override {
    return std::make_unique<PostgresLoader>(pg_, table, columns);
  }

 private:
  PGconn* pg_;
};

// Takes the place of libpq's default processor, which prints notices on the error stream.
void IgnoreNotice(void*, const char*) {}

}  // namespace

std::string CheckConninfo(const std::string& conninfo) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
  if (options == nullptr) {
    // The message is copied before the memory that holds it is freed.
    std::string line = "the connection string: " + FirstLine(error);
    PQfreemem(error);
    return line;
  }
  std::string refused;
  for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
    // The parsed list holds every keyword libpq knows, with a null value for those not named, so
    // the keyword alone proves nothing. The loop runs on after a match and the list is freed below
    // in either case.
    if (std::string_view(o->keyword) == "password" && o->val != nullptr && *o->val != '\0') {
      refused = "the connection string names a password; keep it in PGPASSFILE";
    }
  }
  PQconninfoFree(options);
  return refused;
}

std::unique_ptr<SqlConnection> ConnectPostgres(const std::string& conninfo) {
  if (const std::string refused = CheckConninfo(conninfo); !refused.empty()) {
    throw SqlError(refused);
  }
  PGconn* pg = PQconnectdb(conninfo.c_str());
  if (pg == nullptr) throw SqlError("PostgreSQL: out of memory");
  if (PQstatus(pg) != CONNECTION_OK) {
    // A failed connection still has a PGconn, which holds the message and must be finished; the
    // text is copied first.
    std::string line = "PostgreSQL: " + FirstLine(PQerrorMessage(pg));
    PQfinish(pg);
    throw SqlError(line);
  }
  PQsetNoticeProcessor(pg, IgnoreNotice, nullptr);
  if (PQsetClientEncoding(pg, "UTF8") != 0) {
    PQfinish(pg);
    throw SqlError("PostgreSQL: the server takes no UTF-8");
  }
  // From here the object finishes the connection, even when the next statement throws. Until now
  // each failure had to do it by hand.
  auto connection = std::make_unique<PostgresConnection>(pg);
  // Dates read back as ISO text, whatever the server's own style.
  connection->Execute("SET datestyle = ISO");
  return connection;
}

}  // namespace kav
