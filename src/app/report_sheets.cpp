/*
 * Writes a report's rows to one binary work file per print job and afterwards matches those files
 * with the print files in the spool folder. The link is the job finished before: Row notes it when
 * it starts a work file, and Sheets compares it with the preceding print file in name order.
 * RowFileReader reads the same record layout back, and the titles come from the text copy beside
 * each print file.
 */
#include "app/report_sheets.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/values/error.h"
#include "platform/values/text.h"

namespace kav {
namespace fs = std::filesystem;

ColumnKind KindOfColumn(std::string_view name) {
  // The name must be longer than the suffix: "net_total" is an amount, "_total" alone is text.
  if (name == "amount" || name == "debit" || name == "credit" ||
      (name.size() > 6 && name.substr(name.size() - 6) == "_total")) {
    return ColumnKind::kAmount;
  }
  if (name == "date" || name == "week_ending") return ColumnKind::kDate;
  return ColumnKind::kText;
}

JobRows::JobRows(const Printer& printer, fs::path work_folder)
    : printer_(printer), folder_(std::move(work_folder)) {}

void JobRows::Columns(std::vector<std::string> names) {
  // The first call that gives names wins; later ones are ignored.
  if (columns_.empty()) columns_ = std::move(names);
}

namespace {

// The bytes are in the machine's own order, which RowFileReader relies on when it reads them back.
void PutLength(std::string& to, uint32_t n) {
  char bytes[4];
  std::memcpy(bytes, &n, 4);
  to.append(bytes, 4);
}

}  // namespace

void JobRows::Row(std::vector<std::string> values) {
  // While a job runs, the last finished one is the one before it.
  if (jobs_.empty() || jobs_.back().after != printer_.last_job()) {
    if (out_.is_open()) out_.close();
    Job job;
    job.after = printer_.last_job();
    job.rows = folder_ / ("ROWS" + std::to_string(jobs_.size() + 1) + ".BIN");
    out_.open(job.rows, std::ios::binary | std::ios::trunc);
    if (!out_) throw KavError(ErrorKind::kDos, job.rows.string(), "cannot make the work file");
    jobs_.push_back(std::move(job));
  }
  // A record is the number of values, then each value's length and bytes. {"12", "abc"} takes 4 +
  // 4 + 2 + 4 + 3 = 17 bytes.
  record_.clear();
  PutLength(record_, static_cast<uint32_t>(values.size()));
  for (const std::string& v : values) {
    PutLength(record_, static_cast<uint32_t>(v.size()));
    record_ += v;
  }
  out_.write(record_.data(), static_cast<std::streamsize>(record_.size()));
  if (!out_)
    throw KavError(ErrorKind::kDos, jobs_.back().rows.string(), "cannot write the work file");
  ++jobs_.back().count;
}

std::vector<JobSheet> JobRows::Sheets(const fs::path& spool_dir) {
  if (out_.is_open()) {
    out_.close();
    // Closing writes out what is still buffered, so a full disk may show up only here.
    if (!out_)
      throw KavError(ErrorKind::kDos, jobs_.back().rows.string(), "cannot write the work file");
  }
  std::vector<fs::path> prns;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(spool_dir, ec)) {
    if (e.path().extension() == ".PRN") prns.push_back(e.path());
  }
  // A folder is listed in no fixed order. Names must sort in printing order, or the rows would go
  // to the wrong job.
  std::sort(prns.begin(), prns.end());
  std::vector<JobSheet> sheets;
  for (size_t i = 0; i < prns.size(); ++i) {
    JobSheet sheet;
    sheet.prn = prns[i];
    sheet.titles = JobTitles(prns[i]);
    // The first job has an empty path before it, which must equal what last_job() gives until a
    // job has finished.
    const fs::path before = i == 0 ? fs::path() : prns[i - 1];
    for (const Job& job : jobs_) {
      if (job.after == before) {
        sheet.rows = job.rows;
        sheet.row_count = job.count;
      }
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

RowFileReader::RowFileReader(const fs::path& file) {
  if (!file.empty()) in_.open(file, std::ios::binary);
}

bool RowFileReader::Next(std::vector<std::string>& values) {
  if (!in_.is_open()) return false;
  uint32_t count = 0;
  if (!in_.read(reinterpret_cast<char*>(&count), 4)) return false;
  values.resize(count);
  for (std::string& v : values) {
    uint32_t length = 0;
    // A file cut short ends like a complete one; `values` may then be half filled, so use it only
    // after true.
    if (!in_.read(reinterpret_cast<char*>(&length), 4)) return false;
    v.resize(length);
    if (length > 0 && !in_.read(v.data(), length)) return false;
  }
  return true;
}

std::vector<std::string> JobTitles(const fs::path& prn) {
  fs::path txt = prn;
  txt.replace_extension(".TXT");
  std::ifstream in(txt, std::ios::binary);
  std::string start(4096, '\0');
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  // A missing copy gives 0 bytes and so no titles.
  start.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return TitlesOfCopy(start);
}

std::vector<std::string> TitlesOfCopy(std::string_view copy) {
  std::vector<std::string> titles;
  for (int row = 0; row < 5 && !copy.empty(); ++row) {
    const size_t end = copy.find('\n');
    std::string_view line = copy.substr(0, end);
    copy = end == std::string_view::npos ? std::string_view() : copy.substr(end + 1);
    const size_t feed = line.find('\f');
    // A form feed before anything was printed only starts the page; any
    // other ends it.
    bool page_ends = false;
    if (feed == 0 && row == 0) {
      line.remove_prefix(1);
    } else if (feed != std::string_view::npos) {
      line = line.substr(0, feed);
      page_ends = true;
    }
    std::string text(Trim(line));
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Blanks in front of the '\r' reach the end of the text only once it is gone.
    text = std::string(Trim(text));
    if (!text.empty()) titles.push_back(std::move(text));
    if (page_ends) break;
  }
  return titles;
}

}  // namespace kav
