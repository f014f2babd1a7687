/*
 * Copies a file by trying a reflink first, then copy_file_range, then a read and write loop that
 * resumes at the byte the kernel copy reached. CloneFile closes both descriptors by hand on each
 * way out. Once it has created the target, a failure also unlinks it before the error leaves.
 */
#include "platform/storage/file_clone.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/storage/disk_ops.h"
#include "platform/values/error.h"
#include "platform/storage/file_store.h"

namespace kav {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const fs::path& path, const std::string& what, int error) {
  throw KavError(ErrorKind::kDos, path.filename().string(), what + ": " + std::strerror(error));
}

// Copies what is left of `in` after `done` bytes; false when the kernel
// cannot copy between these files, so the caller reads and writes instead.
bool CopyInKernel(int in, int out, uint64_t size, uint64_t& done) {
  while (done < size) {
    // Null offsets make the kernel use and advance both file positions, so they must start at 0
    // and stay in step with `done`.
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;  // across file systems, unsupported, or a real error the plain copy meets again
    }
    if (n == 0) break;  // shrunk meanwhile
    done += static_cast<uint64_t>(n);
  }
  return true;
}

// Reads until end of file, not up to a size taken earlier, at explicit offsets that ignore the
// positions the kernel copy moved.
void CopyByHand(int in, int out, const fs::path& from, const fs::path& to, uint64_t done) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::pread(in, buffer.data(), buffer.size(), static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(from, "cannot read", errno);
    }
    if (n == 0) return;
    // pwrite may take less than asked: with n = 1000 and a first write of 600, the next pass
    // writes 400 at done + 600.
    for (ssize_t at = 0; at < n;) {
      const ssize_t w = ::pwrite(out, buffer.data() + at, static_cast<size_t>(n - at),
                                 static_cast<off_t>(done + static_cast<uint64_t>(at)));
      if (w < 0) {
        if (errno == EINTR) continue;
        Fail(to, "cannot write", errno);
      }
      at += w;
    }
    done += static_cast<uint64_t>(n);
  }
}

// The whole of `in`, for the record of disk operations (disk_ops.h): what
// the copy writes, however the kernel makes it.
std::string ReadAll(int in, const fs::path& from) {
  std::string bytes;
  std::vector<char> buffer(1 << 16);
  for (uint64_t at = 0;;) {
    const ssize_t n = ::pread(in, buffer.data(), buffer.size(), static_cast<off_t>(at));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(from, "cannot read", errno);
    }
    if (n == 0) return bytes;
    bytes.append(buffer.data(), static_cast<size_t>(n));
    at += static_cast<uint64_t>(n);
  }
}

}  // namespace

void CloneFile(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) Fail(from, "cannot copy", errno);
  struct stat st {};
  if (::fstat(in, &st) != 0) {
    // Saved first because close may overwrite errno.
    const int error = errno;
    ::close(in);
    Fail(from, "cannot copy", error);
  }
  try {
    // Comes before the target is created, so a throw here leaves nothing to unlink.
    internal::CountWrite(to, static_cast<uint64_t>(st.st_size));
  } catch (...) {
    ::close(in);
    throw;
  }
  // O_EXCL refuses an existing target, so the unlinks below only ever concern a file made by this
  // call.
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    Fail(to, "cannot copy", error);
  }
  internal::LogDiskOp(DiskOp::kCreate, to);
  try {
    // ReadAll uses pread, which leaves the position of `in` at 0 for CopyInKernel.
    if (internal::DiskOpLogActive()) internal::LogDiskOp(DiskOp::kWrite, to, 0, ReadAll(in, from));
    if (::ioctl(out, FICLONE, in) != 0) {
      uint64_t done = 0;
      if (!CopyInKernel(in, out, static_cast<uint64_t>(st.st_size), done)) {
        CopyByHand(in, out, from, to, done);
      }
    }
  } catch (...) {
    ::close(in);
    ::close(out);
    ::unlink(to.c_str());
    throw;
  }
  ::close(in);
  // close can report a late write error. It stands outside the try block so that `out` is not
  // closed twice.
  if (::close(out) != 0) {
    const int error = errno;
    ::unlink(to.c_str());
    Fail(to, "cannot write", error);
  }
}

}  // namespace kav
