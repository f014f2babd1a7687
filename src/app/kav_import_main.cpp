// kav-import DIR FILE --bank N [options]: a bank statement read, matched and,
// when asked, its sure matches applied (app/kav_import.h).
#include <iostream>
#include <string>
#include <vector>

#include "app/kav_import.h"
#include "app/terminal_password.h"
#include "platform/values/clock.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  kav::KavImportIo io{std::cin, std::cout, std::cerr, std::make_unique<kav::SystemClock>(),
                      [] { return kav::AskPasswordOnTerminal("Password: "); }};
  return kav::RunKavImport(args, io);
}
