// The print jobs of a spool folder as the printouts screen lists them: each
// readable copy "KAVnnnnn.TXT" with its report title, when it was written
// and how many pages it has.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kav {

struct PrintoutJob {
  std::filesystem::path file;  // the readable copy
  std::string name;            // "KAV00012"
  std::string title;           // code page 437; "(untitled)" when row 1 is blank
  std::filesystem::file_time_type written;
  int pages = 0;
};

// The jobs in `folder`, newest first (the last written first; between jobs
// written in the same instant, the higher number). The title is that of the
// page heading on row 1 of the first page (PrintedReportTitle). A folder that
// is missing or cannot be read lists nothing.
std::vector<PrintoutJob> ListPrintouts(const std::filesystem::path& folder);

}  // namespace kav
