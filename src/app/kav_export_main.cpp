// kav-export DIR --format FORMAT [options]: the general journal of a ledger
// for the accountant's programs (app/kav_export.h), run with a private work
// folder that is removed however the run ends.
#include <iostream>
#include <string>
#include <vector>

#include "app/kav_export.h"
#include "app/private_run.h"
#include "app/terminal_password.h"
#include "platform/values/clock.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return kav::RunWithPrivateFolder("kav-export", [&args](const std::filesystem::path& work) {
    kav::KavExportIo io{std::cin,
                        std::cout,
                        std::cerr,
                        std::make_unique<kav::SystemClock>(),
                        [] { return kav::AskPasswordOnTerminal("Password: "); },
                        work};
    return kav::RunKavExport(args, io);
  });
}
