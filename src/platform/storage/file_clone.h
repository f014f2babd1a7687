// Copying a file as cheaply as the file system allows: a reflink (the copy
// shares the original's blocks until either is changed) where the file system
// offers one, else a copy made inside the kernel, else plain reads and writes.
#pragma once

#include <filesystem>

namespace kav {

// Makes `to`, which must not exist, a copy of `from` with its permissions.
// Does not sync it. Throws KavError(kDos) naming the file on failure, after
// removing what it made of `to`. Counted and faulted as one write of the
// table layer (WriteFaults), and recorded as a creation and a write of the
// whole content (DiskOpLog).
void CloneFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace kav
