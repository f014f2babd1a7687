// kav-report DIR REPORT [options]: one report of a ledger from the command
// line (app/kav_report.h). The report runs in a child process; this process
// makes the private work folder, waits, and removes the folder whatever way
// the child ended, killed or not, so no work file outlives the run
// (app/private_run.h).
#include <iostream>
#include <string>
#include <vector>

#include "app/kav_report.h"
#include "app/private_run.h"
#include "app/terminal_password.h"
#include "platform/values/clock.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return kav::RunWithPrivateFolder("kav-report", [&args](const std::filesystem::path& work) {
    kav::KavReportIo io{std::cin,
                        std::cout,
                        std::cerr,
                        std::make_unique<kav::SystemClock>(),
                        [] { return kav::AskPasswordOnTerminal("Password: "); },
                        work};
    return kav::RunKavReport(args, io);
  });
}
