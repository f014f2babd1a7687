/*
 * Each sheet becomes one section holding one table. WriteHtmlPage works out the kind of each
 * column once from its name, writes the sheet's titles and column names as the table head, then
 * reads the sheet's row file and writes each row as it comes. The column's kind decides how a cell
 * is formatted, and a value that does not parse as its kind is shown as escaped text. A stream
 * that has failed by the end has its file removed before the error is thrown.
 */
#include "app/html_report.h"

#include <fstream>

#include "app/xlsx_report.h"
#include "platform/values/error.h"
#include "platform/values/pause_point.h"

namespace kav {
namespace fs = std::filesystem;

namespace {

// The row rules match the class WriteHtmlPage takes from a row's first value; the "total" suffix
// rule also catches a class such as "subtotal". In print, the last section drops its page break so
// that no blank page follows.
constexpr std::string_view kStyle = R"(<style>
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10pt; margin: 1em; }
section { margin-bottom: 2em; }
table { border-collapse: collapse; }
th, td { padding: 1px 0.6em; text-align: left; white-space: nowrap; vertical-align: top; }
thead th { border-bottom: 1px solid #000; }
thead th.title { border: none; font-weight: normal; font-family: "DejaVu Sans Mono", monospace;
  white-space: pre; padding: 0; }
thead tr.first-title th { font-weight: bold; }
td.amount, th.amount { text-align: right; font-variant-numeric: tabular-nums; }
tbody tr.heading td, tbody tr.subheading td { font-weight: bold; }
tbody tr[class$="total"] td, tbody tr.totals td, tbody tr.grand-total td { font-weight: bold;
  border-top: 1px solid #000; }
@media print {
  body { font-size: 8pt; margin: 0; }
  @page { margin: 12mm; }
  thead { display: table-header-group; }
  tr { page-break-inside: avoid; }
  section { page-break-after: always; margin: 0; }
  section:last-child { page-break-after: auto; }
}
</style>
)";

}  // namespace

// Works in one pass, so the "&" of a reference it has just written is not escaped again. Escaping
// both quotes lets the result stand inside an attribute too, as the row class does.
std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string GroupedAmount(int64_t cents) {
  const bool negative = cents < 0;
  // Adding 1 before negating keeps the lowest int64_t from overflowing: -123456 becomes 123455,
  // then 123456.
  uint64_t value =
      negative ? static_cast<uint64_t>(-(cents + 1)) + 1 : static_cast<uint64_t>(cents);
  std::string units = std::to_string(value / 100);
  // Commas go in from the right: "1234567" becomes "1234,567", then "1,234,567". The sign is added
  // later so that it never counts as a digit.
  for (size_t at = units.size(); at > 3; at -= 3) units.insert(at - 3, ",");
  const unsigned hundredths = static_cast<unsigned>(value % 100);
  std::string text = (negative ? "-" : "") + units + ".";
  // Both digits are written even when zero, so 5 cents gives "0.05".
  text += static_cast<char>('0' + hundredths / 10);
  text += static_cast<char>('0' + hundredths % 10);
  return text;
}

void WriteHtmlPage(const fs::path& file, std::string_view name,
                   const std::vector<std::string>& columns, const std::vector<JobSheet>& sheets,
                   DateStyle style) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw KavError(ErrorKind::kDos, file.string(), "cannot make the page");
  std::vector<ColumnKind> kinds;
  for (const std::string& c : columns) kinds.push_back(KindOfColumn(c));
  std::string title(name);
  // The browser title is the second title row of the first sheet, or `name` when there is none.
  if (!sheets.empty() && sheets.front().titles.size() > 1) title = sheets.front().titles[1];
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
      << HtmlEscaped(title) << "</title>\n"
      << kStyle << "</head>\n<body>\n";
  // A title cell must span at least one column, even with no columns given.
  const std::string span = std::to_string(columns.empty() ? 1 : columns.size());
  std::string line;
  for (const JobSheet& sheet : sheets) {
    out << "<section class=\"printout\">\n<table>\n<thead>\n";
    for (size_t i = 0; i < sheet.titles.size(); ++i) {
      out << "<tr class=\"" << (i == 0 ? "first-title" : "title")
          << "\"><th class=\"title\" colspan=\"" << span << "\">" << HtmlEscaped(sheet.titles[i])
          << "</th></tr>\n";
    }
    out << "<tr class=\"columns\">";
    for (size_t c = 0; c < columns.size(); ++c) {
      out << (kinds[c] == ColumnKind::kAmount ? "<th class=\"amount\">" : "<th>")
          << HtmlEscaped(columns[c]) << "</th>";
    }
    out << "</tr>\n</thead>\n<tbody>\n";
    RowFileReader rows(sheet.rows);
    std::vector<std::string> values;
    // The mask 0x3FF is 1023, so the pause comes at rows 1024, 2048 and so on of each sheet.
    size_t row_count = 0;
    while (rows.Next(values)) {
      // A long report's table takes seconds to write, and reads no table of
      // the ledger.
      if ((++row_count & 0x3FF) == 0) PausePoint();
      line.assign("<tr class=\"");
      // The first value serves twice, as the row's class here and as its first cell below.
      line += HtmlEscaped(values.empty() ? "" : values.front());
      line += "\">";
      for (size_t c = 0; c < values.size(); ++c) {
        const std::string& v = values[c];
        // A row may hold more values than there are columns; the extra ones are treated as text.
        const ColumnKind kind = c < kinds.size() ? kinds[c] : ColumnKind::kText;
        int64_t cents = 0;
        Date day;
        if (kind == ColumnKind::kAmount) {
          line += "<td class=\"amount\">";
          line += ParseRowAmount(v, cents) ? GroupedAmount(cents) : HtmlEscaped(v);
        } else if (kind == ColumnKind::kDate && ParseRowDate(v, day)) {
          line += "<td class=\"date\">";
          line += DTOC(day, style);
        } else {
          line += "<td>";
          line += HtmlEscaped(v);
        }
        line += "</td>";
      }
      line += "</tr>\n";
      out << line;
    }
    out << "</tbody>\n</table>\n</section>\n";
  }
  out << "</body>\n</html>\n";
  // Closing flushes the last buffered bytes, so a write that fails only then is still seen by the
  // test below.
  out.close();
  if (!out) {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing in place of the KavError.
    fs::remove(file, ec);
    throw KavError(ErrorKind::kDos, file.string(), "cannot write the page");
  }
}

}  // namespace kav
