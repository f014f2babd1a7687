#include "platform/printing/readable_copy.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/values/cp437.h"
#include "platform/values/pause_point.h"

namespace kav {
namespace fs = std::filesystem;

namespace {

// Finished rows are written out in blocks of about this size, so that a job
// of any length costs the same memory.
constexpr size_t kOutBlock = 64 * 1024;

}  // namespace

ReadableCopyWriter::ReadableCopyWriter(std::vector<std::string> control_strings, std::ostream& out)
    : controls_(std::move(control_strings)), out_(out) {
  controls_.erase(std::remove_if(controls_.begin(), controls_.end(),
                                 [](const std::string& s) { return s.empty(); }),
                  controls_.end());
  std::stable_sort(controls_.begin(), controls_.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  if (!controls_.empty()) longest_ = controls_.front().size();
  // Most bytes begin no control string; only those that may are compared.
  for (const std::string& control : controls_) {
    may_begin_[static_cast<uint8_t>(control[0])] = true;
  }
  // Bytes that end a run of plain text: line ends, form feeds and the first
  // bytes of control strings.
  special_ = may_begin_;
  special_['\r'] = special_['\n'] = special_['\f'] = true;
}

void ReadableCopyWriter::Add(std::string_view bytes) {
  if (carry_.empty()) {
    carry_.assign(bytes.substr(Convert(bytes, false)));
    return;
  }
  // The carry is shorter than the longest control string and is kept only
  // when a piece ends inside what may be one, so this copy is rare and small.
  carry_.append(bytes);
  carry_.erase(0, Convert(carry_, false));
}

void ReadableCopyWriter::Finish() {
  Convert(carry_, true);
  carry_.clear();
  EndRow("");
  Drain(0);
  out_.flush();
}

size_t ReadableCopyWriter::Convert(std::string_view bytes, bool last) {
  size_t i = 0;
  while (i < bytes.size()) {
    size_t end = i;
    while (end < bytes.size() && !special_[static_cast<uint8_t>(bytes[end])]) ++end;
    if (end > i) {
      PutText(bytes.substr(i, end - i));
      i = end;
      continue;
    }
    if (may_begin_[static_cast<uint8_t>(bytes[i])]) {
      // Fewer bytes than the longest control string cannot yet tell which
      // one, if any, starts here.
      if (!last && bytes.size() - i < longest_) return i;
      const auto control =
          std::find_if(controls_.begin(), controls_.end(),
                       [&](const std::string& c) { return bytes.compare(i, c.size(), c) == 0; });
      if (control != controls_.end()) {
        i += control->size();
        continue;
      }
    }
    Put(bytes[i++]);
  }
  return i;
}

// A run of bytes none of which is a carriage return, line feed or form feed
// is appended whole to a row that is not being struck over.
void ReadableCopyWriter::PutText(std::string_view text) {
  if (pending_cr_ || col_ != row_.size()) {
    for (char c : text) Put(c);
    return;
  }
  row_ += text;
  col_ = row_.size();
}

// The row as paper shows it: a carriage return that no line feed follows
// brings the head back to the row's start, and what is printed after it goes
// over that row (a blank leaves what is there).
void ReadableCopyWriter::Put(char c) {
  if (pending_cr_) {
    pending_cr_ = false;
    if (c == '\n') {
      EndRow("\r\n");
      return;
    }
    col_ = 0;  // a bare carriage return
  }
  if (c == '\r') {
    pending_cr_ = true;
  } else if (c == '\n' || c == '\f') {
    EndRow(std::string_view(&c, 1));
  } else {
    if (col_ == row_.size()) {
      row_ += c;
    } else if (c != ' ') {
      row_[col_] = c;
    }
    ++col_;
  }
}

// A finished row goes out in UTF-8, except that bytes below 32 and 127 stay
// bytes, as do the line ends and form feeds.
void ReadableCopyWriter::EndRow(std::string_view end) {
  for (char c : row_) {
    const auto code = static_cast<uint8_t>(c);
    if (code < 128) {
      out_buffer_ += c;
    } else {
      AppendUtf8(Cp437ToUnicode(code), out_buffer_);
    }
  }
  out_buffer_ += end;
  row_.clear();
  col_ = 0;
  Drain(kOutBlock);
}

void ReadableCopyWriter::Drain(size_t at_least) {
  if (out_buffer_.empty() || out_buffer_.size() < at_least) return;
  out_.write(out_buffer_.data(), static_cast<std::streamsize>(out_buffer_.size()));
  out_buffer_.clear();
}

std::string ReadableCopy(std::string_view bytes, std::vector<std::string> control_strings) {
  std::ostringstream out;
  ReadableCopyWriter copy(std::move(control_strings), out);
  copy.Add(bytes);
  copy.Finish();
  return out.str();
}

bool WriteReadableCopy(const fs::path& prn, const fs::path& txt,
                       std::vector<std::string> control_strings, size_t chunk) {
  std::ifstream in(prn, std::ios::binary);
  if (!in) return false;
  std::ofstream out(txt, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  ReadableCopyWriter copy(std::move(control_strings), out);
  std::string buffer(std::max<size_t>(chunk, 1), '\0');
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())), in.gcount() > 0) {
    copy.Add(std::string_view(buffer.data(), static_cast<size_t>(in.gcount())));
    PausePoint();  // a long job's copy takes seconds, and reads no table
  }
  if (in.bad()) return false;
  copy.Finish();
  out.close();
  return !out.fail();
}

}  // namespace kav
