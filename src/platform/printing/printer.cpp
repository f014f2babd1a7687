/*
 * Turns moves to a row and column into the bytes a printer would receive and spools them, a file
 * per job. Bytes go out through Send, which begins a job when none runs and opens its file at the
 * first byte; the position is counted by its callers, not by Send. EndJob closes the file before
 * the readable copy and the print command read it, so both see the whole job.
 */
#include "platform/printing/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/values/error.h"
#include "platform/printing/print_command.h"
#include "platform/printing/readable_copy.h"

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
    // The extension is not compared, so a lone "KAV00041.TXT" also counts and the next job is 42.
    if (name.size() == 12 && std::sscanf(name.c_str(), "KAV%5d.%3s", &n, ext) == 2) {
      highest = std::max(highest, n);
    }
  }
  return highest + 1;
}

bool DiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

SpoolStatus ProbeSpool(const fs::path& spool_dir) {
  std::error_code ec;
  fs::create_directories(spool_dir, ec);
  // The error of creating the folder is passed over: what counts is whether a folder is there now.
  if (!fs::is_directory(spool_dir, ec)) return SpoolStatus::kCannotWrite;
  const fs::path probe = spool_dir / Printer::kReadyProbe;
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return DiskFull(errno) ? SpoolStatus::kDiskFull : SpoolStatus::kCannotWrite;
  const bool written = ::write(fd, "x", 1) == 1;
  // Kept before close() and the removal, which may change errno.
  const int error = errno;
  ::close(fd);
  fs::remove(probe, ec);
  if (written) return SpoolStatus::kReady;
  return DiskFull(error) ? SpoolStatus::kDiskFull : SpoolStatus::kCannotWrite;
}

}  // namespace

// A job still running is ended in full, so this can wait for the print command.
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
  // Comes first because the old job's readable copy still needs its own controls_.
  EndJob();
  controls_ = std::move(control_strings);
  job_head_.clear();
  ++jobs_begun_;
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
  // Cleared before anything can throw, so a failed job is not ended a second time by the
  // destructor.
  in_job_ = false;
  if (!out_.is_open()) return false;
  // Pushes out the buffered bytes so that a failure to write them shows in the state read next.
  out_.flush();
  const bool ok = static_cast<bool>(out_);
  out_.close();
  last_job_ = job_file_;
  if (!ok) throw KavError(ErrorKind::kDos, job_file_.string(), "cannot write the print file");

  fs::path text_file = job_file_;
  text_file.replace_extension(".TXT");
  if (!WriteReadableCopy(job_file_, text_file, controls_)) {
    throw KavError(ErrorKind::kDos, text_file.string(), "cannot write the print file");
  }

  last_delivery_ = print_command_.empty() ? Refusal()
                                          : PipeFileToPrintCommand(print_command_, job_file_);
  return true;
}

void Printer::Send(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!in_job_) BeginJob(controls_);
  if (job_head_.size() < kJobHeadBytes) {
    // With 4090 bytes held, a send of 10 adds only its first 6.
    job_head_.append(bytes.substr(0, kJobHeadBytes - job_head_.size()));
  }
  if (discard_) return;
  if (!out_.is_open()) OpenFile();
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out_) throw KavError(ErrorKind::kDos, job_file_.string(), "cannot write the print file");
}

void Printer::Say(int row, int col, std::string_view bytes) {
  // Must precede the comparisons below, since BeginJob sets row and column to 0.
  if (!in_job_) BeginJob(controls_);
  row = std::max(row, 0);
  col = std::max(col, 0) + margin_;
  if (discard_ && job_head_.size() >= kJobHeadBytes) {
    // Where the head would be, without making the bytes that move it; until
    // the job's head is full they are made, for job_head(), and dropped.
    if (row < row_) row_ = 0;
    row_ = row;
    col_ = col + static_cast<int>(bytes.size());
    return;
  }
  // From row 1, column 9, a say to (3, 4) with margin 2 sends two line ends and 6 blanks; to (1,
  // 4), a carriage return and 6 blanks.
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
  // Counted after Send, which may begin a job and so zero the column.
  col_ += static_cast<int>(bytes.size());
}

void Printer::NewLine() {
  Send("\r\n");
  ++row_;
  col_ = 0;
}

void Printer::Eject() {
  Send("\f");
  row_ = 0;
  col_ = 0;
}

}  // namespace kav
