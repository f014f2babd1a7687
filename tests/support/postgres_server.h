// A PostgreSQL server of the packaged binaries for the tests, made in a
// temporary folder with initdb and run with pg_ctl, listening only on a Unix
// socket in that folder, and stopped and removed when the object ends. Run as
// root (as CI runs the tests), the server's programs run as the user
// postgres, or nobody, since PostgreSQL refuses to run as root.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kav::test {

class PostgresServer {
 public:
  static constexpr const char* kBin = "/usr/lib/postgresql/15/bin";

  // Makes and starts the server; throws std::runtime_error naming the step
  // that failed (and the server's log).
  PostgresServer() {
    // Under /tmp, which every user may pass through (the server's user
    // must reach its folder) and whose name leaves the socket's path short.
    const std::filesystem::path base = std::filesystem::is_directory("/tmp")
                                           ? std::filesystem::path("/tmp")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "kav-sql-pg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    root_ = pattern;
    chmod(root_.c_str(), 0755);
    if (geteuid() == 0) {
      const passwd* user = getpwnam("postgres");
      if (user == nullptr) user = getpwnam("nobody");
      if (user == nullptr) throw std::runtime_error("no user to run PostgreSQL as");
      uid_ = user->pw_uid;
      gid_ = user->pw_gid;
      if (chown(root_.c_str(), uid_, gid_) != 0) throw std::runtime_error("cannot chown");
    }
    Run({std::string(kBin) + "/initdb", "-D", data(), "-U", "kav", "--auth=trust", "-E", "UTF8",
         "--no-locale", "--no-sync"},
        "initdb");
    Run({std::string(kBin) + "/pg_ctl", "-D", data(), "-l", (root_ / "server.log").string(), "-w",
         "-t", "60", "-o",
         "-c listen_addresses='' -k " + root_.string() + " -c fsync=off -c full_page_writes=off",
         "start"},
        "pg_ctl start");
    started_ = true;
  }
  ~PostgresServer() {
    if (started_) {
      try {
        Run({std::string(kBin) + "/pg_ctl", "-D", data(), "-m", "immediate", "-w", "stop"},
            "pg_ctl stop");
      } catch (const std::exception&) {
        // The folder goes anyway.
      }
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // The connection string of database `db` as the superuser kav.
  std::string Conninfo(const std::string& db, const std::string& user = "kav") const {
    return "host=" + root_.string() + " user=" + user + " dbname=" + db;
  }
  // Runs psql with `sql` on database `db`; throws when it fails.
  void Psql(const std::string& db, const std::string& sql) const {
    Run({std::string(kBin) + "/psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", root_.string(),
         "-U", "kav", "-d", db, "-c", sql},
        "psql");
  }

 private:
  std::string data() const { return (root_ / "data").string(); }

  // Runs a program of the server as its user, output to the server log.
  void Run(const std::vector<std::string>& args, const char* what) const {
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error(std::string("cannot start ") + what);
    if (child == 0) {
      if (geteuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0) _exit(126);
      }
      const std::string log = (root_ / "tools.log").string();
      if (FILE* f = std::fopen(log.c_str(), "a")) {
        dup2(fileno(f), 1);
        dup2(fileno(f), 2);
      }
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      throw std::runtime_error(std::string(what) + " failed; see " +
                               (root_ / "tools.log").string());
    }
  }

  std::filesystem::path root_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool started_ = false;
};

}  // namespace kav::test
