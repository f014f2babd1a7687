// A report run as an XLSX workbook (libxlsxwriter): a sheet per print job,
// its title rows and then the column heads at the top, frozen, and one row
// per printed line of figures: amounts as numbers shown "#,##0.00", dates
// as dates in the ledger's style, codes and texts as text (a text that
// starts with "=" stays text: cells are written as strings, never as
// formulas), totals as the figures printed. Written in libxlsxwriter's
// constant-memory mode, so a report of a million lines is not held.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/report_sheets.h"
#include "platform/values/date.h"

namespace kav {

// Writes the workbook of `sheets` (`columns` their column names; each sheet
// named `name`, numbered when there are several) to `file`, with
// libxlsxwriter's own work files in `work_folder`. Throws KavError when it
// cannot be written.
void WriteXlsxWorkbook(const std::filesystem::path& file, const std::filesystem::path& work_folder,
                       std::string_view name, const std::vector<std::string>& columns,
                       const std::vector<JobSheet>& sheets, DateStyle style);

// "-1234.50" as cents into `cents`; false for any other text.
bool ParseRowAmount(std::string_view text, int64_t& cents);
// "2026-01-31" into `day`; false for any other text.
bool ParseRowDate(std::string_view text, Date& day);

}  // namespace kav
