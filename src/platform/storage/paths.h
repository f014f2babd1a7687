// Recognising one file under different spellings of its path: the canonical
// form, whether a file lies under a folder, and whether anything is there. Both the write path
// (file_store.h) and the record of disk operations (disk_ops.h) place files
// by them.
#pragma once

#include <filesystem>

namespace kav {

// The canonical form of a path (absolute, symbolic links resolved where the
// file exists), used to recognise one file under different spellings.
std::filesystem::path CanonicalPath(const std::filesystem::path& path);
// Whether `canonical_file` lies under `canonical_root` (every file lies under
// the empty root).
bool IsUnder(const std::filesystem::path& canonical_file,
             const std::filesystem::path& canonical_root);
// Whether `path` names anything (stat succeeds), without an exception.
bool FileExists(const std::filesystem::path& path);

}  // namespace kav
