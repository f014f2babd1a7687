/*
 * Copies a ledger directory into an SQL mirror in one pass. The command line is parsed into one
 * target, SQLite or PostgreSQL, and every later step works from that choice. The password check,
 * the connection and the inspection of the mirror come first, then a snapshot of the tables is
 * read under the shared readers' lock. The mirror is updated from that snapshot after the lock is
 * released, so a slow database does not hold the ledger.
 */
#include "app/kav_sql.h"

#include <ctime>
#include <istream>
#include <ostream>
#include <system_error>

#include "app/command_login.h"
#include "app/postgres_connection.h"
#include "app/report_commands.h"
#include "app/sql_mirror.h"
#include "app/sql_schema.h"
#include "app/sqlite_connection.h"
#include "platform/storage/file_store.h"
#include "platform/storage/reader_lock.h"
#include "platform/terminal/headless_console.h"
#include "platform/values/error.h"
#include "shell/session.h"
#include "shell/terminate.h"

namespace kav {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProgram = "kav-sql";
// The report whose access the mirror asks: it shows every posted line.
constexpr std::string_view kAccessOfReport = "transactions";

// kNone means that no mirror has been named yet; SetTarget and Parse both test for it.
enum class Target { kNone, kSqlite, kPostgres };

struct CommandLine {
  std::string dir;
  Target target = Target::kNone;
  std::string where;  // the SQLite file or the connection string
  bool rebuild = false;
  bool password_stdin = false;
  bool help = false;
};

// Options and the second positional argument both come through here, so a second mirror is refused
// however it is spelled, even when it repeats the first.
void SetTarget(CommandLine& cl, Target target, std::string where) {
  if (cl.target != Target::kNone)
    RefuseCommand("give one mirror: --sqlite FILE or --postgres CONNINFO");
  cl.target = target;
  cl.where = std::move(where);
}

// Two positional arguments mean DIR and an SQLite file; a single one is DIR and needs a mirror
// option beside it. So "books out.db" and "books --sqlite out.db" give the same result, while
// "books" alone gets the usage line.
CommandLine Parse(const std::vector<std::string>& args) {
  CommandLine cl;
  const CommandArgs split = SplitCommandLine(args, {"rebuild", "password-stdin", "help"},
                                             {"sqlite", "postgres"}, kProgram);
  const std::vector<std::string>& positional = split.positional;
  for (const CommandArgs::Option& option : split.options) {
    const std::string& name = option.name;
    const std::string* value = &option.value;
    if (name == "rebuild" || name == "password-stdin" || name == "help") {
      if (name == "rebuild") cl.rebuild = true;
      if (name == "password-stdin") cl.password_stdin = true;
      if (name == "help") cl.help = true;
      continue;
    }
    if (value->empty()) RefuseCommand("--" + name + " needs a value");
    // Only sqlite and postgres get this far, so a name that is not sqlite must be postgres.
    SetTarget(cl, name == "sqlite" ? Target::kSqlite : Target::kPostgres, *value);
  }
  // Help returns before the positional arguments are counted, so --help works without DIR.
  if (cl.help) return cl;
  if (positional.size() == 2) {
    SetTarget(cl, Target::kSqlite, positional[1]);
  } else if (positional.size() != 1 || cl.target == Target::kNone) {
    RefuseCommand("usage: kav-sql DIR [--sqlite] FILE | kav-sql DIR --postgres CONNINFO");
  }
  cl.dir = positional[0];
  return cl;
}

// The time of the run in UTC, "2027-01-03T16:40:00Z".
std::string UtcNow() {
  // The format fills 20 characters and a terminating null, well within the 32 bytes.
  char text[32];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// The mirror named on the command line, in one word for messages.
std::string MirrorName(const CommandLine& cl) {
  // For PostgreSQL, cl.where is the connection string, so the message leaves it out.
  return cl.target == Target::kSqlite ? "the mirror " + cl.where : "the PostgreSQL mirror";
}

// Opens the chosen mirror and turns a database error into the command's refusal. The function ends
// without a return after the catch, so it relies on RefuseCommand not returning.
std::unique_ptr<SqlConnection> Connect(const CommandLine& cl, const KavSqlIo& io) {
  try {
    if (cl.target == Target::kSqlite) {
      // Run has set up the WriteProtection of DIR before this call, so a mirror path inside the
      // ledger is refused before SQLite opens it.
      if (IsWriteProtected(cl.where)) {
        RefuseCommand(cl.where + " lies in the data directory, which kav-sql never writes");
      }
      // With an error code, a path that does not exist yet gives false instead of throwing, and
      // OpenSqlite can go on to make the file.
      std::error_code ec;
      if (fs::is_directory(cl.where, ec))
        RefuseCommand(cl.where + " is a folder, not a mirror file");
      return OpenSqlite(cl.where, io.sqlite_max_pages);
    }
    std::unique_ptr<SqlConnection> db = ConnectPostgres(cl.where);
    // Holds for the rest of this connection, so table names without a schema are looked up in the
    // mirror's own one.
    db->Execute("SET search_path = " + std::string(kPostgresSchema));
    return db;
  } catch (const SqlError& e) {
    RefuseCommand(e.what());
  }
}

int Run(const CommandLine& cl, KavSqlIo& io) {
  CheckLedgerDir(cl.dir);
  // Lives until Run returns, so it covers the connection and the update of the mirror as well as
  // the reading.
  const WriteProtection protect(cl.dir);
  // The clock is moved out of io, so one KavSqlIo serves one run.
  Session s(cl.dir, std::make_unique<HeadlessConsole>(), std::move(io.clock));
  OpenReaderSession(s, cl.dir, io.work_dir, "");
  // Asked and checked before anything is locked: the prompt can wait as long
  // as it likes.
  const PasswordCheck who =
      CheckLogInPassword(s, ReadLogInPassword(cl.password_stdin, io.in, io.ask_password));

  std::unique_ptr<SqlConnection> db = Connect(cl, io);
  const std::string mirror = MirrorName(cl);
  // A failure of the database names the mirror first: its file, or
  // PostgreSQL.
  const std::string where = cl.target == Target::kSqlite ? cl.where : "PostgreSQL";
  try {
    // Inspected before the snapshot is taken, so an unsuitable database is refused before any
    // ledger table is read.
    InspectMirror(*db, cl.rebuild);
  } catch (const SqlError& e) {
    RefuseCommand(where + ": " + e.what());
  }

  // Declared outside the block below because it must outlive the lock.
  LedgerSnapshot snapshot;
  {
    // Held while the tables are read, so that they are read between two
    // changes of kav, and only then: the copy into the database goes on
    // while kav works.
    ReaderLock lock = ReaderLock::Shared(cl.dir);
    RefuseChangeLeftHalfMade(cl.dir);
    LogInReader(s, who);
    // The result is dereferenced unchecked, so kAccessOfReport must name a report that
    // FindReportCommand knows.
    CheckReportAccess(s, *FindReportCommand(kAccessOfReport));
    try {
      snapshot = ReadLedgerSnapshot(cl.dir, s.files, s.work_dir.root());
    } catch (const LedgerTableError& e) {
      RefuseCommand(e.what());
    }
  }

  MirrorRun run;
  run.rebuild = cl.rebuild;
  std::error_code ec;
  // If the path cannot be made absolute, this is empty and the run goes on.
  run.ledger_dir = fs::absolute(cl.dir, ec).string();
  run.now = UtcNow();
  MirrorResult result;
  try {
    result = UpdateMirror(*db, snapshot, run);
  } catch (const LedgerTableError& e) {
    RefuseCommand(std::string(e.what()) + " (the mirror is as it was)");
  } catch (const KavError& e) {
    RefuseCommand(std::string(e.what()) + " (the mirror is as it was)");
  } catch (const SqlError& e) {
    RefuseCommand(where + ": " + e.what() + " (the mirror is as it was)");
  }
  int64_t copied = 0, removed = 0;
  for (const TableCopy& t : result.tables) {
    copied += t.copied;
    removed += t.removed;
    // Unchanged tables get no line of their own: with one table at 3 copied and 1 removed and
    // another at 0 and 0, one line is printed and the totals are 3 and 1.
    if (t.copied != 0 || t.removed != 0) {
      io.out << t.ledger_table << ": " << t.copied << " rows copied, " << t.removed << " removed\n";
    }
  }
  io.out << (result.created ? "made " : "brought ") << mirror << (result.created ? "" : " in step")
         << ": " << copied << " rows copied, " << removed << " removed; state " << result.state
         << "\n";
  io.out.flush();
  return 0;
}

}  // namespace

int RunKavSql(const std::vector<std::string>& args, KavSqlIo& io) {
  return RunCommand(kProgram, io.err, [&] {
    const CommandLine cl = Parse(args);
    if (cl.help) {
      io.out << KavSqlHelp();
      return 0;
    }
    return Run(cl, io);
  });
}

// Written by hand, so it has to change together with the option lists in Parse.
std::string KavSqlHelp() {
  return "usage: kav-sql DIR [--sqlite] FILE\n"
         "       kav-sql DIR --postgres CONNINFO\n"
         "\n"
         "Copies the ledger in DIR into an SQL mirror: an SQLite file (the default),\n"
         "or a PostgreSQL database given by a libpq connection string, whose\n"
         "password comes from PGPASSFILE or the service file, never from the string.\n"
         "A second run copies only what changed, in one transaction. DIR is never\n"
         "written. The password is asked on the terminal.\n"
         "\n"
         "Options:\n"
         "  --sqlite FILE      the SQLite mirror (made when missing)\n"
         "  --postgres CONNINFO  the PostgreSQL mirror, in the schema kav\n"
         "  --rebuild          drop the mirror's tables and make them again\n"
         "  --password-stdin   read the password from the first line of standard input\n"
         "  --help             this text\n";
}

}  // namespace kav
