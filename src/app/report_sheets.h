// A report run's rows of values (report_rows.h) kept apart by print job, for
// the HTML page, which gives each job a table of its own:
// the rows go to a work file per job as they come, never held in memory,
// and after the run each job is found with its print file and the title rows
// of its first page.
//
//   JobRows rows(s.printer, work_folder);
//   s.rows = &rows;  ... run the report, printing ...
//   for (const JobSheet& sheet : rows.Sheets(s.printer.spool_dir())) ...
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/printing/printer.h"
#include "shell/report_rows.h"

namespace kav {

// How a column's values are to be shown, by the column's name.
enum class ColumnKind { kText, kAmount, kDate };
// Amounts: amount, debit, credit and the *_total columns; dates: date and
// week_ending; everything else (codes and numbers that name things
// included) text.
ColumnKind KindOfColumn(std::string_view name);

// One print job of the run and its rows.
struct JobSheet {
  std::filesystem::path prn;        // its print file
  std::vector<std::string> titles;  // the first page's title rows, trimmed, UTF-8
  std::filesystem::path rows;       // its rows (RowFileReader); empty for none
  int64_t row_count = 0;
};

class JobRows : public ReportRows {
 public:
  // Tells the jobs apart by `printer`'s last finished job; the work files
  // are made in `work_folder`, which must exist.
  JobRows(const Printer& printer, std::filesystem::path work_folder);
  void Columns(std::vector<std::string> names) override;
  void Row(std::vector<std::string> values) override;

  const std::vector<std::string>& columns() const { return columns_; }
  // Every job of the spool in `spool_dir` in the order printed, each with
  // its rows. Throws KavError when a work file cannot be written.
  std::vector<JobSheet> Sheets(const std::filesystem::path& spool_dir);

 private:
  struct Job {
    std::filesystem::path after;  // the print file finished before it began
    std::filesystem::path rows;
    int64_t count = 0;
  };
  const Printer& printer_;
  std::filesystem::path folder_;
  std::vector<std::string> columns_;
  std::vector<Job> jobs_;
  std::ofstream out_;
  std::string record_;
};

// Reads back a rows file of JobRows.
class RowFileReader {
 public:
  explicit RowFileReader(const std::filesystem::path& file);
  // The next row into `values`; false at the end.
  bool Next(std::vector<std::string>& values);

 private:
  std::ifstream in_;
};

// The title rows of a print job: the non-blank lines of the first five rows
// of its first page (the heading and the range line), from its readable copy
// beside it, trimmed.
std::vector<std::string> JobTitles(const std::filesystem::path& prn);
// The same from the start of a readable copy (at least its first five rows).
std::vector<std::string> TitlesOfCopy(std::string_view copy);

}  // namespace kav
