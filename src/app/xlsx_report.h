// A report run as an XLSX workbook (libxlsxwriter): a sheet per print job,
// its title rows and then the column heads at the top, frozen, and one row
// per printed line of figures: amounts as numbers shown "#,##0.00", dates
// as dates in the ledger's style, codes and texts as text (a text that
// starts with "=" stays text: cells are written as strings, never as
// formulas), totals as the figures printed. A job longer than a sheet's
// 1,048,576 rows goes on in a sheet after it.
//
// The workbook is written while the report prints, by a thread of its own
// in libxlsxwriter's constant-memory mode: the rows go to it in batches
// through a short queue, so neither the rows nor the workbook are held.
//
//   XlsxRows rows(s.printer, PrinterControlStrings(s), file, work, "trial-balance", style);
//   s.rows = &rows;  ... run the report, printing ...
//   rows.Finish();
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/printing/printer.h"
#include "platform/values/date.h"
#include "shell/report_rows.h"

namespace kav {

class XlsxRows : public ReportRows {
 public:
  // A workbook at `file`, libxlsxwriter's own work files in `work_folder`;
  // each job's sheet named `name` (numbered from the second job on), its
  // title rows read from the start of the job `printer` is printing, made
  // readable without `control_strings`. Throws KavError when the workbook
  // cannot be made.
  XlsxRows(const Printer& printer, std::vector<std::string> control_strings,
           std::filesystem::path file, const std::filesystem::path& work_folder, std::string name,
           DateStyle style);
  // Stops the writer; the file is removed unless Finish succeeded.
  ~XlsxRows() override;
  XlsxRows(const XlsxRows&) = delete;
  XlsxRows& operator=(const XlsxRows&) = delete;

  void Columns(std::vector<std::string> names) override;
  void Row(std::vector<std::string> values) override;

  // Waits for the writer and closes the workbook; the number of sheets.
  // Throws KavError when it could not be written (the file is removed).
  int Finish();

 private:
  struct Event {
    bool new_sheet = false;
    std::vector<std::string> values;  // the titles of a new sheet, or a row
  };
  void Push(Event e);
  // Hands over the rows held back for the job's titles, with the titles
  // read from `head` (the job's first bytes).
  void StartSheet(const std::string& head);
  void Flush();
  void Write();  // the writer thread

  const Printer& printer_;
  std::vector<std::string> controls_;
  std::filesystem::path file_;
  std::string tmpdir_;
  std::string name_;
  DateStyle style_;
  std::vector<std::string> columns_;
  int job_ = 0;  // the printer's job whose rows are coming (jobs_begun)
  // A report may hand over a row before its first page's heading is
  // printed: the job's rows wait here until the heading is there.
  bool titled_ = true;
  std::string head_;
  std::vector<std::vector<std::string>> held_;
  int sheets_ = 0;

  std::vector<Event> batch_;  // what the report has handed over, not yet queued
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<Event>> queue_;
  bool done_ = false;      // no more batches come
  bool written_ = false;   // the writer has closed the workbook
  bool finished_ = false;  // Finish closed the workbook
  std::exception_ptr failure_;
  std::thread writer_;
};

// "-1234.50" as cents into `cents`; false for any other text.
bool ParseRowAmount(std::string_view text, int64_t& cents);
// "2026-01-31" into `day`; false for any other text.
bool ParseRowDate(std::string_view text, Date& day);

}  // namespace kav
