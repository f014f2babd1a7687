// A file that cannot be removed for as long as the object lives, whoever the
// test runs as: its folder made read-only, or, for root (whom permissions do
// not stop), the file made immutable where the file system offers that.
// Header-only.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

namespace kav::testing {

class UnremovableFile {
 public:
  explicit UnremovableFile(const std::filesystem::path& file) : file_(file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (::geteuid() != 0) {
      fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec, ec);
      folder_ = !ec;
      return;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
  }
  ~UnremovableFile() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (folder_) fs::permissions(file_.parent_path(), fs::perms::owner_all, ec);
    if (!immutable_) return;
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }
  UnremovableFile(const UnremovableFile&) = delete;
  UnremovableFile& operator=(const UnremovableFile&) = delete;

  // False when this system offers no way to pin the file: the test skips.
  explicit operator bool() const { return folder_ || immutable_; }

 private:
  std::filesystem::path file_;
  bool folder_ = false;
  bool immutable_ = false;
};

}  // namespace kav::testing
