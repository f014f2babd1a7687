// kav-sql DIR [--sqlite] FILE | --postgres CONNINFO: the SQL mirror of a
// ledger (app/kav_sql.h).
#include <iostream>
#include <string>
#include <vector>

#include "app/kav_sql.h"
#include "app/terminal_password.h"
#include "platform/values/clock.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  kav::KavSqlIo io{std::cin,
                   std::cout,
                   std::cerr,
                   std::make_unique<kav::SystemClock>(),
                   [] { return kav::AskPasswordOnTerminal("Password: "); },
                   0};
  return kav::RunKavSql(args, io);
}
