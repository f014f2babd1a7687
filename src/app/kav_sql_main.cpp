// kav-sql DIR [--sqlite] FILE | --postgres CONNINFO: the SQL mirror of a
// ledger (app/kav_sql.h). It runs in a child process; this process makes
// the private work folder the tables are copied into, waits, and removes it
// whatever way the child ended (app/private_run.h).
#include <iostream>
#include <string>
#include <vector>

#include "app/kav_sql.h"
#include "app/private_run.h"
#include "app/terminal_password.h"
#include "platform/values/clock.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return kav::RunWithPrivateFolder("kav-sql", [&args](const std::filesystem::path& work) {
    kav::KavSqlIo io{std::cin,
                     std::cout,
                     std::cerr,
                     std::make_unique<kav::SystemClock>(),
                     [] { return kav::AskPasswordOnTerminal("Password: "); },
                     0,
                     work};
    return kav::RunKavSql(args, io);
  });
}
