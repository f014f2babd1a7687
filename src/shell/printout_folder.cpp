#include "shell/printout_folder.h"

#include <stdlib.h>

#include <string_view>

namespace kav {
namespace fs = std::filesystem;

namespace {

fs::path DataDirSpool(const Session& s) { return s.dir.Resolve("PRINTOUT"); }

// The last name of the data directory's path, whatever way it was given
// ("ledger/", "./ledger", "/srv/books/ledger/.").
std::string DataDirName(const Session& s) {
  std::error_code ec;
  fs::path path = fs::weakly_canonical(s.dir.root(), ec);
  if (ec) path = s.dir.root();
  path = path.lexically_normal();
  std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") name = path.parent_path().filename().string();
  if (name.empty() || name == "." || name == "..") name = "ROOT";
  return name;
}

}  // namespace

fs::path UserPrintoutFolder(const Session& s) {
  if (s.user_printout_root.empty()) return {};
  return s.user_printout_root / DataDirName(s);
}

bool ChoosePrintoutFolder(Session& s) {
  if (s.printer.in_job()) return s.printer.Ready();
  // A directory that can be written keeps its printouts beside the ledger,
  // and a blocked "PRINTOUT" there is a printer that is not ready. Once the
  // session has moved its work files out (UsePrivateWorkDir), it has found
  // the directory read-only.
  const bool read_only = s.work_dir.root() != s.dir.root() || !s.dir.CanWrite();
  if (!read_only) {
    s.printer.set_spool_dir(DataDirSpool(s));
    return s.printer.Ready();
  }
  const fs::path own = UserPrintoutFolder(s);
  if (own.empty()) return false;
  s.printer.set_spool_dir(own);
  return s.printer.Ready();
}

bool PrintingToUserFolder(const Session& s) { return s.printer.spool_dir() != DataDirSpool(s); }

std::string PrintoutNotice(const Session& s) {
  if (!PrintingToUserFolder(s) || s.printer.last_job().empty()) return {};
  fs::path copy = s.printer.last_job();
  copy.replace_extension(".TXT");
  std::string shown = copy.string();
  const char* home = getenv("HOME");
  if (home != nullptr && *home != '\0') {
    const std::string prefix = fs::path(home).string() + "/";
    if (shown.rfind(prefix, 0) == 0) shown = "~/" + shown.substr(prefix.size());
  }
  return "Printed to " + shown;
}

}  // namespace kav
