/*
 * Scans the file once in the constructor, noting each line's byte span and the index of the line
 * each page starts with. Line and PageOf then answer from those two vectors. Line moves the one
 * stream the object holds, so calls to it must not overlap.
 */
#include "platform/printing/printout_text.h"

#include <algorithm>
#include <limits>

#include "platform/values/cp437.h"

namespace kav {
namespace {

constexpr size_t kChunk = 1 << 16;
// A longer "line" is shown cut; the file's own bytes are never changed.
constexpr uint64_t kLongestLine = std::numeric_limits<uint32_t>::max();

bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

PrintoutText::PrintoutText(const std::filesystem::path& file)
    : in_(file, std::ios::binary) {
  if (!in_) return;
  std::vector<char> buffer(kChunk);
  uint64_t pos = 0;
  uint64_t line_begin = 0;
  size_t columns = 0;
  bool page_pending = true;  // the first byte of the file starts page 1
  auto end_line = [&](uint64_t end) {
    lines_.push_back({line_begin, static_cast<uint32_t>(std::min(end - line_begin, kLongestLine))});
    width_ = std::max(width_, columns);
    columns = 0;
  };
  // The last, partly filled read fails but still delivers bytes, which gcount reveals.
  while (in_.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in_.gcount() > 0) {
    const auto got = static_cast<size_t>(in_.gcount());
    for (size_t i = 0; i < got; ++i, ++pos) {
      const auto c = static_cast<unsigned char>(buffer[i]);
      if (c == '\f') {
        // A form feed straight after a line feed interrupts nothing, so it adds no empty line.
        if (pos > line_begin) end_line(pos);
        // A form feed on a page nothing was printed on ejects it blank.
        if (page_pending) page_starts_.push_back(lines_.size());
        line_begin = pos + 1;
        page_pending = true;
        continue;
      }
      if (page_pending) {
        // The page's first line is not stored yet, so its index is the current count: "a\n\fb"
        // gives starts 0 and 1.
        page_starts_.push_back(lines_.size());
        page_pending = false;
      }
      if (c == '\n') {
        end_line(pos);
        line_begin = pos + 1;
      } else if (c != '\r' && !IsUtf8Continuation(c)) {
        ++columns;
      }
    }
  }
  if (pos > line_begin) end_line(pos);
  in_.clear();
}

std::string PrintoutText::Line(size_t i) {
  if (i >= lines_.size()) return {};
  std::string bytes(lines_[i].length, '\0');
  // A short read leaves failbit set, and seekg would then do nothing.
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(lines_[i].begin));
  in_.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in_.gcount(), 0)));
  bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
  return Utf8ToCp437(bytes);
}

int PrintoutText::PageOf(size_t i) const {
  const auto after = std::upper_bound(page_starts_.begin(), page_starts_.end(), i);
  return after == page_starts_.begin() ? 0 : static_cast<int>(after - page_starts_.begin()) - 1;
}

}  // namespace kav
