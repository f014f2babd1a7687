/*
 * Decides whether a path may receive a report, then puts the report's bytes there. The check
 * compares the resolved folder first and file identities second; writing repeats the check and
 * picks a route by what stands at the path, a rename for a regular file or a new name and a direct
 * write for the rest. Both routes share one copy loop, which leaves the output descriptor open for
 * its caller to close. Results travel as strings: empty means success, and the first failure's
 * line is kept while later steps are skipped.
 */
#include "app/kav_report_output.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>
#include <utility>

namespace kav {
namespace fs = std::filesystem;

namespace {

using FileId = std::pair<dev_t, ino_t>;

// Every entry of the data directory and of its folders, the directory
// itself included, by device and inode; links are not followed.
std::set<FileId> FilesOf(const fs::path& data_dir) {
  std::set<FileId> ids;
  struct stat st {};
  // Follows a link, unlike the entries below, so a data directory named through one is recorded as
  // the folder it leads to.
  if (::stat(data_dir.c_str(), &st) == 0) ids.emplace(st.st_dev, st.st_ino);
  std::error_code ec;
  for (fs::recursive_directory_iterator
           it(data_dir, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    if (::lstat(it->path().c_str(), &st) == 0) ids.emplace(st.st_dev, st.st_ino);
  }
  return ids;
}

std::string Named(const fs::path& out) { return "--out " + out.string(); }

// The folder `out` is named in, with every link in its path resolved.
fs::path FolderOf(const fs::path& out) {
  std::error_code ec;
  // The last component is left out of the resolving because it may not exist yet or may itself be
  // a link, which is judged separately. A bare "r.csv" gives the current directory.
  fs::path folder = fs::absolute(out, ec).parent_path();
  const fs::path resolved = fs::weakly_canonical(folder, ec);
  return ec ? folder : resolved;
}

// Compares whole components, so /data/led2 is not under /data/led, while a path equal to the root
// counts as under it.
bool IsUnder(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

std::string WriteAll(int fd, const fs::path& out, const std::vector<fs::path>& sources) {
  char buffer[65536];
  for (const fs::path& source : sources) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return "cannot read the printout " + source.filename().string();
    for (;;) {
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ::close(in);
        return "cannot read the printout " + source.filename().string();
      }
      if (n == 0) break;
      // A write may take fewer bytes than asked, as pipes do, so the rest is offered again from
      // where it stopped.
      for (ssize_t done = 0; done < n;) {
        const ssize_t w = ::write(fd, buffer + done, static_cast<size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          // A write that returns 0 sets no errno, so it is reported as a full disk rather than
          // with a stale error.
          const int error = w < 0 ? errno : ENOSPC;
          ::close(in);
          return "cannot write " + out.string() + ": " + std::strerror(error);
        }
        done += w;
      }
    }
    ::close(in);
  }
  return {};
}

// A device or a pipe: written where it is, and left there whatever happens.
std::string WriteDirectly(const fs::path& out, const std::vector<fs::path>& sources) {
  // Without O_CREAT a device or pipe that has vanished is an error and no file is made in its
  // place; O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = ::open(out.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return "cannot write " + out.string() + ": " + std::strerror(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
    ::close(fd);  // it changed under us: not what was checked
    return "cannot write " + out.string() + ": it changed while the report was made";
  }
  std::string failed = WriteAll(fd, out, sources);
  if (::close(fd) != 0 && failed.empty()) {
    failed = "cannot write " + out.string() + ": " + std::strerror(errno);
  }
  return failed;
}

// A regular file, or none yet: the report goes to a temporary file of its
// own beside it, renamed over it once whole.
std::string WriteByRename(const fs::path& out, const struct stat* previous,
                          const std::vector<fs::path>& sources) {
  // The same folder keeps both names on one file system, which rename needs to replace the file in
  // one step.
  const fs::path folder = out.has_parent_path() ? out.parent_path() : fs::path(".");
  std::string temp = (folder / ("." + out.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // O_CREAT | O_EXCL: never one that was there
  if (fd < 0) return "cannot write " + out.string() + ": " + std::strerror(errno);
  mode_t mode = 0;
  if (previous != nullptr) {
    mode = previous->st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once. With 022 a new file gets
    // 0644, where mkostemp alone would leave 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  std::string failed;
  if (::fchmod(fd, mode) != 0)
    failed = "cannot write " + out.string() + ": " + std::strerror(errno);
  if (failed.empty()) failed = WriteAll(fd, out, sources);
  // The bytes reach the disk before the name changes, or a crash could leave the new name on an
  // incomplete file.
  if (failed.empty() && ::fsync(fd) != 0) {
    failed = "cannot write " + out.string() + ": " + std::strerror(errno);
  }
  if (::close(fd) != 0 && failed.empty()) {
    failed = "cannot write " + out.string() + ": " + std::strerror(errno);
  }
  if (failed.empty() && ::rename(temp.c_str(), out.c_str()) != 0) {
    failed = "cannot write " + out.string() + ": " + std::strerror(errno);
  }
  if (!failed.empty()) ::unlink(temp.c_str());  // the run's own file; the previous one stays
  return failed;
}

}  // namespace

std::string OutputRefusal(const fs::path& out, const fs::path& data_dir, std::string_view program) {
  if (out.empty() || !out.has_filename()) return Named(out) + " names no file";
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::absolute(data_dir, ec), ec);
  // Asked before the file is looked up, so a name not yet present in the data directory is refused
  // too.
  if (IsUnder(FolderOf(out), root)) {
    return Named(out) + " lies in the data directory, which " + std::string(program) +
           " never writes";
  }
  struct stat st {};
  if (::lstat(out.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return "cannot write " + out.string() + ": " + std::strerror(errno);
  }
  if (FilesOf(data_dir).count({st.st_dev, st.st_ino})) {
    return Named(out) + " is a file of the data directory, which " + std::string(program) +
           " never writes";
  }
  if (S_ISLNK(st.st_mode)) return Named(out) + " is a symbolic link; name the file itself";
  if (S_ISDIR(st.st_mode)) return Named(out) + " is a folder";
  return {};
}

std::string WriteOutput(const fs::path& out, const fs::path& data_dir,
                        const std::vector<fs::path>& sources, std::string_view program) {
  if (std::string refused = OutputRefusal(out, data_dir, program); !refused.empty()) {
    return refused;
  }
  struct stat st {};
  if (::lstat(out.c_str(), &st) != 0) return WriteByRename(out, nullptr, sources);
  if (S_ISREG(st.st_mode)) return WriteByRename(out, &st, sources);
  return WriteDirectly(out, sources);
}

}  // namespace kav
