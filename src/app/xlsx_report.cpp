#include "app/xlsx_report.h"

#include <xlsxwriter.h>

#include <algorithm>

#include "platform/values/error.h"

namespace kav {
namespace fs = std::filesystem;

namespace {

// A sheet holds at most this many rows; a longer job goes on in another.
constexpr lxw_row_t kSheetRows = 1048576;
constexpr double kWidestColumn = 60;

// A sheet name: at most 31 characters, none of []:*?/\.
std::string SheetName(std::string_view base, int number) {
  std::string name;
  for (char c : base)
    name += std::string_view("[]:*?/\\").find(c) == std::string_view::npos ? c : '-';
  std::string suffix = number > 0 ? " " + std::to_string(number) : "";
  if (name.size() + suffix.size() > 31) name.resize(31 - suffix.size());
  return name + suffix;
}

class Workbook {
 public:
  Workbook(const fs::path& file, const fs::path& work_folder) : file_(file.string()) {
    tmpdir_ = work_folder.string();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir_.data();
    options.use_zip64 = LXW_TRUE;
    book_ = workbook_new_opt(file_.c_str(), &options);
    if (book_ == nullptr) throw KavError(ErrorKind::kDos, file_, "cannot make the workbook");
    bold_ = workbook_add_format(book_);
    format_set_bold(bold_);
    head_ = workbook_add_format(book_);
    format_set_bold(head_);
    format_set_bottom(head_, LXW_BORDER_THIN);
    amount_ = workbook_add_format(book_);
    format_set_num_format(amount_, "#,##0.00");
    date_ = workbook_add_format(book_);
  }
  ~Workbook() {
    if (book_ != nullptr) {
      workbook_close(book_);
      std::error_code ec;
      fs::remove(file_, ec);  // not closed by Close(): left unfinished
    }
  }

  void Close() {
    const lxw_error error = workbook_close(book_);
    book_ = nullptr;
    if (error != LXW_NO_ERROR) {
      std::error_code ec;
      fs::remove(file_, ec);
      throw KavError(ErrorKind::kDos, file_, lxw_strerror(error));
    }
  }

  lxw_workbook* book_ = nullptr;
  lxw_format *bold_, *head_, *amount_, *date_;

 private:
  std::string file_;
  std::string tmpdir_;
};

size_t Columns(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;  // UTF-8: count characters
  return n;
}

}  // namespace

bool ParseRowAmount(std::string_view text, int64_t& cents) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  const size_t point = text.find('.');
  if (text.empty() || point == std::string_view::npos || point == 0 || point > 16 ||
      text.size() - point != 3) {
    return false;
  }
  int64_t value = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == point) continue;
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  cents = negative ? -value : value;
  return true;
}

bool ParseRowDate(std::string_view text, Date& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  std::string digits = std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) +
                       std::string(text.substr(8, 2));
  day = Date::FromDtos(digits);
  return !day.IsEmpty();
}

void WriteXlsxWorkbook(const fs::path& file, const fs::path& work_folder, std::string_view name,
                       const std::vector<std::string>& columns, const std::vector<JobSheet>& sheets,
                       DateStyle style) {
  Workbook wb(file, work_folder);
  format_set_num_format(wb.date_, style == DateStyle::kDayMonth ? "dd/mm/yy" : "mm/dd/yy");
  std::vector<ColumnKind> kinds;
  for (const std::string& c : columns) kinds.push_back(KindOfColumn(c));

  int sheet_number = 0;
  const bool numbered = sheets.size() > 1;
  for (const JobSheet& sheet : sheets) {
    ++sheet_number;
    int part = 0;
    lxw_worksheet* ws = nullptr;
    lxw_row_t row = 0;
    std::vector<size_t> widths(columns.size(), 8);
    auto finish_sheet = [&] {
      for (size_t c = 0; c < widths.size(); ++c) {
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             std::min(kWidestColumn, static_cast<double>(widths[c] + 2)), nullptr);
      }
    };
    auto start_sheet = [&] {
      if (ws != nullptr) finish_sheet();
      ++part;
      std::string title = SheetName(name, numbered ? sheet_number : 0);
      if (part > 1)
        title = SheetName(
            std::string(name) + (numbered ? " " + std::to_string(sheet_number) : "") + " part",
            part);
      ws = workbook_add_worksheet(wb.book_, title.c_str());
      if (ws == nullptr) throw KavError(ErrorKind::kDos, file.string(), "cannot add a sheet");
      row = 0;
      for (const std::string& t : sheet.titles) {
        worksheet_write_string(ws, row++, 0, t.c_str(), wb.bold_);
      }
      if (!sheet.titles.empty()) ++row;
      for (size_t c = 0; c < columns.size(); ++c) {
        worksheet_write_string(ws, row, static_cast<lxw_col_t>(c), columns[c].c_str(), wb.head_);
        widths[c] = std::max(widths[c], Columns(columns[c]));
      }
      ++row;
      worksheet_freeze_panes(ws, row, 0);
    };
    start_sheet();
    RowFileReader rows(sheet.rows);
    std::vector<std::string> values;
    while (rows.Next(values)) {
      if (row >= kSheetRows) start_sheet();
      for (size_t c = 0; c < values.size(); ++c) {
        const std::string& v = values[c];
        if (v.empty()) continue;
        const auto col = static_cast<lxw_col_t>(c);
        const ColumnKind kind = c < kinds.size() ? kinds[c] : ColumnKind::kText;
        int64_t cents = 0;
        Date day;
        if (kind == ColumnKind::kAmount && ParseRowAmount(v, cents)) {
          // The cell's number is written in decimal from this double, which
          // holds every amount of up to 15 digits exactly enough to come back
          // to the same cents.
          worksheet_write_number(ws, row, col, static_cast<double>(cents) / 100.0, wb.amount_);
          widths[c] = std::max(widths[c], v.size() + v.size() / 3);
        } else if (kind == ColumnKind::kDate && ParseRowDate(v, day)) {
          lxw_datetime dt{day.Year(), day.Month(), day.Day(), 0, 0, 0.0};
          worksheet_write_datetime(ws, row, col, &dt, wb.date_);
          widths[c] = std::max<size_t>(widths[c], 8);
        } else {
          worksheet_write_string(ws, row, col, v.c_str(), nullptr);
          widths[c] = std::max(widths[c], Columns(v));
        }
      }
      ++row;
    }
    finish_sheet();
  }
  wb.Close();
}

}  // namespace kav
