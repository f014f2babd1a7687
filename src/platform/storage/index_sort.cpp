/*
 * Orders fixed-size index entries by their unsigned bytes and keeps sorted runs of them in scratch
 * files. SortedOrder ranks entries in memory without moving them, SortRun appends bytes to its
 * file and reads them back by offset, and RunCursor steps through one run from a refilled buffer.
 * A cursor needs a first Fill before entry() means anything, and its run must outlive it.
 */
#include "platform/storage/index_sort.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/values/error.h"

namespace kav {
namespace fs = std::filesystem;

namespace {
constexpr size_t kRunReadBytes = size_t{64} << 10;
}  // namespace

std::vector<SortItem> SortedOrder(const char* base, size_t n, size_t esize) {
  std::vector<SortItem> items(n);
  for (size_t i = 0; i < n; ++i) {
    // An entry shorter than 16 bytes leaves zeros at the end. Its first byte becomes the highest
    // of `a`, so comparing the numbers compares the bytes in order.
    unsigned char p[16] = {0};
    std::memcpy(p, base + i * esize, std::min<size_t>(16, esize));
    uint64_t a = 0, b = 0;
    for (int k = 0; k < 8; ++k) {
      a = (a << 8) | p[k];
      b = (b << 8) | p[8 + k];
    }
    items[i] = {a, b, static_cast<uint32_t>(i)};
  }
  std::sort(items.begin(), items.end(), [&](const SortItem& x, const SortItem& y) {
    if (x.a != y.a) return x.a < y.a;
    if (x.b != y.b) return x.b < y.b;
    // The two numbers already held the whole entry, so the entries are equal.
    if (esize <= 16) return false;
    return std::memcmp(base + static_cast<size_t>(x.i) * esize + 16,
                       base + static_cast<size_t>(y.i) * esize + 16, esize - 16) < 0;
  });
  return items;
}

SortRun::SortRun(const fs::path& folder, const std::string& index_name) {
  static uint64_t made = 0;
  const fs::path path =
      folder / ("KAVSORT-" + std::to_string(::getpid()) + "-" + std::to_string(++made) + ".TMP");
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    throw KavError(ErrorKind::kDos, index_name,
                   std::string("cannot sort the index: ") + std::strerror(errno));
  }
  ::unlink(path.c_str());
}

SortRun::~SortRun() {
  if (fd_ >= 0) ::close(fd_);
}

void SortRun::Write(const char* data, size_t length, const std::string& index_name) {
  while (length > 0) {
    // pwrite may take fewer bytes than asked; the loop goes on after those it took.
    const ssize_t w = ::pwrite(fd_, data, length, static_cast<off_t>(size_));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      throw KavError(
          ErrorKind::kDos, index_name,
          std::string("cannot sort the index: ") + (w < 0 ? std::strerror(errno) : "disk full"));
    }
    data += w;
    length -= static_cast<size_t>(w);
    size_ += static_cast<uint64_t>(w);
  }
}

size_t SortRun::Read(uint64_t at, char* to, size_t length, const std::string& index_name) const {
  size_t done = 0;
  while (done < length) {
    const ssize_t r = ::pread(fd_, to + done, length - done, static_cast<off_t>(at + done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      throw KavError(ErrorKind::kDos, index_name,
                     std::string("cannot sort the index: ") + std::strerror(errno));
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

bool RunCursor::Fill(size_t esize, const std::string& index_name) {
  // Whole entries only, and at least one: entries of 24 bytes give 2730 of them, 65520 bytes, so
  // none is split between two fills.
  const size_t want = std::max<size_t>(1, kRunReadBytes / esize) * esize;
  buffer.resize(want);
  held = run->Read(next_at, buffer.data(), std::min<uint64_t>(want, run->size() - next_at),
                   index_name);
  next_at += held;
  at = 0;
  return held >= esize;
}

bool RunCursor::Advance(size_t esize, const std::string& index_name) {
  at += esize;
  return at < held || Fill(esize, index_name);
}

}  // namespace kav
