#include "platform/printer.h"

#include <algorithm>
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
    if (name.size() == 12 && std::sscanf(name.c_str(), "KAV%5d.%3s", &n, ext) == 2) {
      highest = std::max(highest, n);
    }
  }
  return highest + 1;
}

// The rows as paper shows them: a carriage return that no line feed follows
// brings the head back to the row's start, and what is printed after it goes
// over that row (a blank leaves what is there).
std::string StrikeOver(std::string_view bytes) {
  std::string out;
  std::string row;
  size_t col = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out += row;
      out += "\r\n";
      row.clear();
      col = 0;
      ++i;
    } else if (c == '\r') {
      col = 0;
    } else if (c == '\n' || c == '\f') {
      out += row;
      out += c;
      row.clear();
      col = 0;
    } else {
      if (col == row.size()) {
        row += c;
      } else if (c != ' ') {
        row[col] = c;
      }
      ++col;
    }
  }
  return out + row;
}

}  // namespace

Printer::~Printer() {
  try {
    EndJob();
  } catch (const KavError&) {
    // The spool could not be finished while unwinding; nothing more to do.
  }
}

bool Printer::Ready() const {
  std::error_code ec;
  fs::create_directories(spool_dir_, ec);
  if (!fs::is_directory(spool_dir_, ec)) return false;
  const fs::path probe = spool_dir_ / ".ready-probe";
  {
    std::ofstream f(probe, std::ios::binary | std::ios::trunc);
    if (!f || !(f << 'x') || !f.flush()) return false;
  }
  fs::remove(probe, ec);
  return true;
}

void Printer::BeginJob(std::vector<std::string> control_strings) {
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
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
  if (!out_.is_open()) OpenFile();
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out_) throw KavError(ErrorKind::kDos, job_file_.string(), "cannot write the print file");
}

void Printer::Say(int row, int col, std::string_view bytes) {
  if (!in_job_) BeginJob(controls_);
  row = std::max(row, 0);
  col = std::max(col, 0) + margin_;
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
  std::string kept;
  kept.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    bool removed = false;
    for (const std::string& control : control_strings) {
      if (bytes.compare(i, control.size(), control) == 0) {
        i += control.size();
        removed = true;
        break;
      }
    }
    if (!removed) kept += bytes[i++];
  }
  kept = StrikeOver(kept);
  std::string out;
  out.reserve(kept.size());
  for (char c : kept) {
    const auto code = static_cast<uint8_t>(c);
    if (code < 32 || code == 127) {
      out += c;  // form feed, carriage return, line feed and the like stay bytes
    } else {
      AppendUtf8(Cp437ToUnicode(code), out);
    }
  }
  return out;
}

}  // namespace kav
