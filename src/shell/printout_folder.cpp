#include "shell/printout_folder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "shell/message_line.h"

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

// Makes `folder`, and every missing folder above it, with mode 0700.
void MakeFolders0700(const fs::path& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0) return;
  const fs::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder) MakeFolders0700(parent);
  // chmod as well, whatever the umask took away.
  if (::mkdir(folder.c_str(), 0700) == 0) ::chmod(folder.c_str(), 0700);
}

}  // namespace

// The user's own printout folder, for that user alone (a ledger's printouts
// are its figures): made 0700 with any folder missing above it, and made
// 0700 again when it was left open to others. A folder that cannot be made
// is found out by the printer's own test of the spool.
void MakePrivateFolder(const fs::path& folder) {
  MakeFolders0700(folder);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
      (st.st_mode & 07777) != 0700) {
    ::chmod(folder.c_str(), 0700);
  }
}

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
  if (folder != DataDirSpool(s)) MakePrivateFolder(folder);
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
  // The longest wording that fits, the print command's reason always
  // before the job's name, which F8 finds again when it does not fit.
  const Refusal& delivery = s.printer.last_delivery();
  const std::vector<std::string> wordings =
      !delivery
          ? std::vector<std::string>{"Printed to " + shown + " - F8 to view", "Printed to " + shown,
                                     "Printed to " + job.stem().string() +
                                         " in your own printout folder - F8 to view"}
          : std::vector<std::string>{"Not printed: " + delivery.message + "; kept as " + shown,
                                     "Not printed: " + delivery.message + "; kept, F8 to view",
                                     "Not printed: " + delivery.message};
  for (const std::string& wording : wordings) {
    if (wording.size() <= kMessageWidth) return wording;
  }
  return wordings.back().substr(0, kMessageWidth);
}

}  // namespace kav
