/*
 * Keeps one program-wide recording: Start sets the root and empties the list, LogDiskOp appends to
 * it while it is on, and Stop hands it over. Paths are stored relative to the root, so with root
 * /d the file /d/a/X.DBF is kept as "a/X.DBF".
 */
#include "platform/storage/disk_ops.h"

#include <utility>

#include "platform/storage/paths.h"

namespace kav {

namespace fs = std::filesystem;

namespace {

struct Recording {
  bool on = false;
  fs::path root;  // canonical
  std::vector<DiskOp> ops;
};

Recording& Log() {
  static Recording log;
  return log;
}

// `path` relative to the recorded root, or "" when it lies outside it.
std::string Relative(const fs::path& path) {
  // The root is canonical too, so both sides compare in the same form.
  const fs::path canonical = CanonicalPath(path);
  if (!IsUnder(canonical, Log().root)) return "";
  std::string rel = canonical.lexically_relative(Log().root).generic_string();
  return rel.empty() ? "." : rel;
}

}  // namespace

void DiskOpLog::Start(const fs::path& root) {
  Log().on = true;
  Log().root = CanonicalPath(root);
  Log().ops.clear();
}

std::vector<DiskOp> DiskOpLog::Stop() {
  Log().on = false;
  return std::exchange(Log().ops, {});
}

namespace internal {

bool DiskOpLogActive() { return Log().on; }

void LogDiskOp(DiskOp::Kind kind, const fs::path& path, uint64_t offset, std::string_view data,
               const fs::path& to) {
  if (!Log().on) return;
  DiskOp op{kind, Relative(path), "", offset, std::string(data)};
  if (op.path.empty()) return;
  if (kind == DiskOp::kRename) {
    op.to = Relative(to);
    // A rename is kept only when both ends lie under the root.
    if (op.to.empty()) return;
  }
  Log().ops.push_back(std::move(op));
}

}  // namespace internal

}  // namespace kav
