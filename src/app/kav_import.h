// kav-import DIR FILE --bank N [options]: a bank's statement file read for
// bank N of the ledger in DIR, printed with the items each line is matched
// with and why (text, or CSV with --format csv), and with --apply-sure the
// sure matches marked presented, as the import screen marks them.
//
// What it keeps to:
//   - one program per ledger: the data directory's lock, as kav takes it;
//   - the log-in of the screen (the password checked against the users'),
//     and the access of the import screen: write access to bank
//     reconciliation (banking letter G);
//   - a statement naming another account than the bank's is applied only
//     with --accept-account;
//   - everything applied in one change, all or nothing;
//   - every failure one line on the error stream and status 1.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/values/clock.h"

namespace kav {

struct KavImportIo {
  std::istream& in;              // the password with --password-stdin
  std::ostream& out;             // the statement and its proposals
  std::ostream& err;             // the one line of a failure
  std::unique_ptr<Clock> clock;  // today, the session date
  // Asks the password on the terminal without echo; nullopt without one.
  std::function<std::optional<std::string>()> ask_password;
};

// Runs the command line `args` (without the program name). Returns 0 when
// the statement was printed (and applied, when asked), 1 after one line on
// io.err.
int RunKavImport(const std::vector<std::string>& args, KavImportIo& io);

// The text of --help.
std::string KavImportHelp();

}  // namespace kav
