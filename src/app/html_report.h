// A report run as one web page that needs no other file: a section per
// print job, each a table whose head (repeated by the browser on every
// printed page) holds the printout's title rows and the column heads, and a
// row per printed line of figures, amounts right-aligned as the report
// prints them ("1,234.50", "-20.00"), dates in the ledger's style. Every
// text is escaped, so a description holding "<", "&" or quotes shows as
// typed and never as markup. Print styles put it on the page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/report_sheets.h"
#include "platform/values/date.h"

namespace kav {

// Writes the page of `sheets` (`columns` their column names) to `file`,
// titled `name`. Throws KavError when it cannot be written.
void WriteHtmlPage(const std::filesystem::path& file, std::string_view name,
                   const std::vector<std::string>& columns, const std::vector<JobSheet>& sheets,
                   DateStyle style);

// "&", "<", ">" and quotes as character references.
std::string HtmlEscaped(std::string_view text);

// -123456 cents as "-1,234.56".
std::string GroupedAmount(int64_t cents);

}  // namespace kav
