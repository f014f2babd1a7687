#include "platform/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdio>
#include <iterator>
#include <system_error>

#include "platform/cp437.h"
#include "platform/error.h"
#include "platform/print_command.h"

namespace kav {
namespace fs = std::filesystem;

namespace {

// The next free job number: one past the highest "KAVnnnnn.PRN" present.
int NextJobNumber(const fs::path& dir) {
  int highest = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    int n = 0;
    char ext[8] = {0};
    // Twelve characters are KAV, five digits, a dot and three more. The extension itself is not
    // compared, so a lone KAV00007.TXT also makes 8 the next number.
    if (name.size() == 12 && std::sscanf(name.c_str(), "KAV%5d.%3s", &n, ext) == 2) {
      highest = std::max(highest, n);
    }
  }
  return highest + 1;
}

// The rows as paper shows them, built as the bytes arrive: a carriage
// return that no line feed follows brings the head back to the row's start,
// and what is printed after it goes over that row (a blank leaves what is
// there). Each finished row is written out in UTF-8, except that bytes
// below 32 and 127 stay bytes, as do the line ends and form feeds.
class PaperRows {
 public:
  explicit PaperRows(size_t size_hint) { out_.reserve(size_hint + size_hint / 8); }

  // A run of bytes none of which is a carriage return, line feed or form
  // feed: appended whole to a row that is not being struck over.
  void PutText(std::string_view text) {
    if (pending_cr_ || col_ != row_.size()) {
      for (char c : text) Put(c);
      return;
    }
    row_ += text;
    col_ = row_.size();
  }

  void Put(char c) {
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

  std::string Finish() {
    EndRow("");
    return std::move(out_);
  }

 private:
  void EndRow(std::string_view end) {
    for (char c : row_) {
      const auto code = static_cast<uint8_t>(c);
      if (code < 128) {
        out_ += c;  // ASCII as it is; control bytes stay bytes
      } else {
        AppendUtf8(Cp437ToUnicode(code), out_);
      }
    }
    out_ += end;
    row_.clear();
    col_ = 0;
  }

  std::string out_;
  std::string row_;
  size_t col_ = 0;
  bool pending_cr_ = false;
};

bool DiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

SpoolStatus ProbeSpool(const fs::path& spool_dir) {
  std::error_code ec;
  fs::create_directories(spool_dir, ec);
  if (!fs::is_directory(spool_dir, ec)) return SpoolStatus::kCannotWrite;
  const fs::path probe = spool_dir / Printer::kReadyProbe;
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return DiskFull(errno) ? SpoolStatus::kDiskFull : SpoolStatus::kCannotWrite;
  // Creating an empty file can succeed on a full disk, so a real byte is tried.
  const bool written = ::write(fd, "x", 1) == 1;
  // Saved at once, since close and remove may change errno.
  const int error = errno;
  ::close(fd);
  fs::remove(probe, ec);
  if (written) return SpoolStatus::kReady;
  return DiskFull(error) ? SpoolStatus::kDiskFull : SpoolStatus::kCannotWrite;
}

}  // namespace

// Ending a running job here includes its print command, so destruction can block until that
// command ends or runs out of time.
Printer::~Printer() {
  try {
    EndJob();
  } catch (const KavError&) {
    // The spool could not be finished while unwinding; nothing more to do.
  }
}

SpoolStatus Printer::Status() const {
  last_status_ = ProbeSpool(spool_dir_);
  return last_status_;
}

void Printer::BeginJob(std::vector<std::string> control_strings) {
  // Must come before controls_ is replaced: the old job's readable copy still needs its own
  // strings.
  EndJob();
  controls_ = std::move(control_strings);
  in_job_ = true;
  row_ = 0;
  col_ = 0;
}

void Printer::OpenFile() {
  std::error_code ec;
  fs::create_directories(spool_dir_, ec);
  const int n = NextJobNumber(spool_dir_);
  char name[16];
  std::snprintf(name, sizeof name, "KAV%05d.PRN", n % 100000);
  job_file_ = spool_dir_ / name;
  out_.open(job_file_, std::ios::binary | std::ios::trunc);
  if (!out_) throw KavError(ErrorKind::kDos, job_file_.string(), "cannot create the print file");
}

bool Printer::EndJob() {
  if (!in_job_) return false;
  in_job_ = false;
  if (!out_.is_open()) return false;
  out_.flush();
  const bool ok = static_cast<bool>(out_);
  out_.close();
  last_job_ = job_file_;
  if (!ok) throw KavError(ErrorKind::kDos, job_file_.string(), "cannot write the print file");

  std::ifstream in(job_file_, std::ios::binary);
  std::error_code ec;
  std::string bytes(static_cast<size_t>(fs::file_size(job_file_, ec)), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  fs::path text_file = job_file_;
  text_file.replace_extension(".TXT");
  std::ofstream txt(text_file, std::ios::binary | std::ios::trunc);
  txt << ReadableCopy(bytes, controls_);
  txt.flush();
  if (!txt) throw KavError(ErrorKind::kDos, text_file.string(), "cannot write the print file");

  last_delivery_ = print_command_.empty() ? CheckResult::Accepted()
                                          : PipeToPrintCommand(print_command_, bytes);
  return true;
}

void Printer::Send(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!in_job_) BeginJob(controls_);
  if (discard_) return;
  if (!out_.is_open()) OpenFile();
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out_) throw KavError(ErrorKind::kDos, job_file_.string(), "cannot write the print file");
}

void Printer::Say(int row, int col, std::string_view bytes) {
  // Begun before the position is compared, because BeginJob zeroes row_ and col_.
  if (!in_job_) BeginJob(controls_);
  row = std::max(row, 0);
  col = std::max(col, 0) + margin_;
  if (discard_) {
    // Where the head would be, without making the bytes that move it.
    if (row < row_) row_ = 0;
    row_ = row;
    col_ = col + static_cast<int>(bytes.size());
    return;
  }
  // From row 3, column 10, a say of "AB" at row 5, column 4 without margin sends two line ends,
  // four blanks and the text, ending at column 6.
  if (row < row_) Eject();
  while (row_ < row) NewLine();
  if (col < col_) {
    Send("\r");
    col_ = 0;
  }
  if (col > col_) Send(std::string(col - col_, ' '));
  col_ = col;
  Write(bytes);
}

void Printer::Write(std::string_view bytes) {
  Send(bytes);
  col_ += static_cast<int>(bytes.size());
}

void Printer::NewLine() {
  // Sent before counting, as Send may begin a job and reset the position.
  Send("\r\n");
  ++row_;
  col_ = 0;
}

void Printer::Eject() {
  Send("\f");
  row_ = 0;
  col_ = 0;
}

std::string ReadableCopy(std::string_view bytes, std::vector<std::string> control_strings) {
  control_strings.erase(std::remove_if(control_strings.begin(), control_strings.end(),
                                       [](const std::string& s) { return s.empty(); }),
                        control_strings.end());
  std::sort(control_strings.begin(), control_strings.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  // Most bytes begin no control string; only those that may are compared.
  std::array<bool, 256> may_begin{};
  for (const std::string& control : control_strings) {
    may_begin[static_cast<uint8_t>(control[0])] = true;
  }
  // Bytes that end a run of plain text: line ends, form feeds and the first
  // bytes of control strings.
  std::array<bool, 256> special = may_begin;
  special['\r'] = special['\n'] = special['\f'] = true;
  PaperRows paper(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    size_t end = i;
    while (end < bytes.size() && !special[static_cast<uint8_t>(bytes[end])]) ++end;
    if (end > i) {
      paper.PutText(bytes.substr(i, end - i));
      i = end;
      continue;
    }
    if (may_begin[static_cast<uint8_t>(bytes[i])]) {
      const auto control = std::find_if(
          control_strings.begin(), control_strings.end(),
          [&](const std::string& c) { return bytes.compare(i, c.size(), c) == 0; });
      if (control != control_strings.end()) {
        i += control->size();
        continue;
      }
    }
    paper.Put(bytes[i++]);
  }
  return paper.Finish();
}

}  // namespace kav
