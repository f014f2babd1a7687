/*
 * Compares paths one component at a time, after links and relative parts are resolved where the
 * file system allows it.
 */
#include "platform/storage/paths.h"

#include <sys/stat.h>

#include <system_error>

namespace kav {

namespace fs = std::filesystem;

fs::path CanonicalPath(const fs::path& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  // Resolved by text alone: "a/../b" becomes "b" and links stay as written.
  if (ec) return fs::absolute(path).lexically_normal();
  return p;
}

bool IsUnder(const fs::path& canonical_file, const fs::path& canonical_root) {
  if (canonical_root.empty()) return true;
  auto r = canonical_root.begin();
  auto f = canonical_file.begin();
  for (; r != canonical_root.end(); ++r, ++f) {
    if (r->empty()) continue;  // a trailing separator
    // Whole names are compared, so "/data2/x" is not under "/data".
    if (f == canonical_file.end() || *f != *r) return false;
  }
  return true;
}

bool FileExists(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace kav
