/*
 * Builds the printouts list by scanning a spool folder for readable copies and opening each one
 * for its title and page count. A name passes the filter before its file is opened, and the sort
 * comes last. Errors go to error codes: one on an entry skips it, one on the folder ends the scan
 * with what was found.
 */
#include "shell/printout_jobs.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/printing/printout_text.h"
#include "shell/report_page.h"

namespace kav {
namespace fs = std::filesystem;

namespace {

// "KAVnnnnn.TXT", the name the printer gives a job's readable copy.
bool IsReadableCopy(const std::string& name) {
  if (name.size() != 12 || name.compare(0, 3, "KAV") != 0 || name.compare(8, 4, ".TXT") != 0) {
    return false;
  }
  return std::all_of(name.begin() + 3, name.begin() + 8,
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

PrintoutJob ReadJob(const fs::path& file, fs::file_time_type written) {
  PrintoutJob job{file, file.stem().string(), {}, written, 0};
  PrintoutText text(file);
  job.pages = text.pages();
  // Row 1 counts only while it is still on the first page, so a page break right after row 0
  // leaves the job untitled.
  if (text.lines() > 1 && text.PageOf(1) == 0) job.title = PrintedReportTitle(text.Line(1));
  if (job.title.empty()) job.title = "(untitled)";
  return job;
}

}  // namespace

std::vector<PrintoutJob> ListPrintouts(const fs::path& folder) {
  std::vector<PrintoutJob> jobs;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsReadableCopy(name)) continue;
    std::error_code time_ec;
    const fs::file_time_type written = fs::last_write_time(it->path(), time_ec);
    if (time_ec || !it->is_regular_file(time_ec)) continue;
    jobs.push_back(ReadJob(it->path(), written));
  }
  std::sort(jobs.begin(), jobs.end(), [](const PrintoutJob& a, const PrintoutJob& b) {
    if (a.written != b.written) return a.written > b.written;
    // The names have equal length, so text order is number order: KAV00012 comes before KAV00009.
    return a.name > b.name;
  });
  return jobs;
}

}  // namespace kav
