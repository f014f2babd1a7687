#include "shell/printout_folder.h"

#include <stdlib.h>

#include <string_view>

namespace kav {
namespace fs = std::filesystem;

namespace {

// The message line holds 79 characters.
constexpr size_t kMessageWidth = 79;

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

fs::path PrintoutsFolder(const Session& s) {
  // A directory that can be written keeps its printouts beside the ledger,
  // and a blocked "PRINTOUT" there is a printer that is not ready. Once the
  // session has moved its work files out (UsePrivateWorkDir), it has found
  // the directory read-only.
  const bool read_only = s.work_dir.root() != s.dir.root() || !s.dir.CanWrite();
  return read_only ? UserPrintoutFolder(s) : DataDirSpool(s);
}

bool ChoosePrintoutFolder(Session& s) {
  if (s.printer.in_job()) return s.printer.Ready();
  const fs::path folder = PrintoutsFolder(s);
  if (folder.empty()) return false;
  s.printer.set_spool_dir(folder);
  return s.printer.Ready();
}

std::string ShownPath(const fs::path& path) {
  std::string shown = path.string();
  const char* home = getenv("HOME");
  if (home != nullptr && *home != '\0') {
    const std::string prefix = fs::path(home).string() + "/";
    if (shown.starts_with(prefix)) shown = "~/" + shown.substr(prefix.size());
  }
  return shown;
}

std::string PrintoutNotice(const Session& s) {
  const fs::path& job = s.printer.last_job();
  if (job.empty()) return {};
  std::string shown;
  if (job.parent_path() == DataDirSpool(s)) {
    shown = "PRINTOUT\\" + job.stem().string();
  } else {
    shown = ShownPath(fs::path(job).replace_extension(".TXT"));
  }
  const CheckResult& delivery = s.printer.last_delivery();
  std::string notice = delivery.ok() ? "Printed to " + shown
                                     : shown + " kept, not printed on paper: " + delivery.why();
  constexpr std::string_view kHint = " - F8 to view";
  if (delivery.ok() && notice.size() + kHint.size() <= kMessageWidth) notice += kHint;
  return notice;
}

}  // namespace kav
