// The report's thread hands over its rows in batches of kBatch through a
// queue of at most kQueued batches (so it waits when the writer falls
// behind, and memory stays bounded); the writer thread turns them into
// cells. The workbook is closed, and zipped, by Finish in the report's
// thread once the writer has ended.
#include "app/xlsx_report.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <optional>
#include <system_error>

#include "app/report_sheets.h"
#include "platform/printing/readable_copy.h"
#include "platform/values/error.h"
#include "platform/values/pause_point.h"

namespace kav {
namespace fs = std::filesystem;

namespace {

// With 8 batches queued, one of 2048 waiting in the report's thread and one in the writer's hands,
// at most 10 x 2048 = 20,480 events are in memory, beside the rows held for a title.
constexpr size_t kBatch = 2048;
constexpr size_t kQueued = 8;
// A sheet holds at most this many rows; a longer job goes on in another.
constexpr lxw_row_t kSheetRows = 1048576;
constexpr double kWidestColumn = 60;

// A sheet name: at most 31 characters, none of []:*?/\.
std::string SheetName(std::string_view base) {
  std::string name;
  for (char c : base)
    name += std::string_view("[]:*?/\\").find(c) == std::string_view::npos ? c : '-';
  if (name.size() > 31) name.resize(31);
  return name;
}

size_t Columns(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;  // UTF-8: count characters
  return n;
}

// The sheets of the workbook as the writer thread fills them.
class Sheets {
 public:
  // The formats belong to the workbook, which frees them when it is closed. The column names are
  // kept by reference, so the vector must outlive this object and stay unchanged while the writer
  // runs.
  Sheets(lxw_workbook* book, const std::vector<std::string>& columns, DateStyle style,
         std::string name)
      : book_(book), columns_(columns), name_(std::move(name)) {
    bold_ = workbook_add_format(book_);
    format_set_bold(bold_);
    head_ = workbook_add_format(book_);
    format_set_bold(head_);
    format_set_bottom(head_, LXW_BORDER_THIN);
    amount_ = workbook_add_format(book_);
    format_set_num_format(amount_, "#,##0.00");
    date_ = workbook_add_format(book_);
    format_set_num_format(date_, style == DateStyle::kDayMonth ? "dd/mm/yy" : "mm/dd/yy");
    for (const std::string& c : columns_) kinds_.push_back(KindOfColumn(c));
  }

  void NewJob(std::vector<std::string> titles) {
    ++job_;
    part_ = 0;
    titles_ = std::move(titles);
    Start();
  }

  void Row(const std::vector<std::string>& values) {
    if (ws_ == nullptr) NewJob({});
    // Rows count from 0, so the last one a sheet can take is 1,048,575, and reaching kSheetRows
    // means the sheet is full.
    if (row_ >= kSheetRows) Start();
    for (size_t c = 0; c < values.size(); ++c) {
      const std::string& v = values[c];
      if (v.empty()) continue;
      const auto col = static_cast<lxw_col_t>(c);
      const ColumnKind kind = c < kinds_.size() ? kinds_[c] : ColumnKind::kText;
      if (widths_.size() <= c) widths_.resize(c + 1, 8);
      int64_t cents = 0;
      Date day;
      if (kind == ColumnKind::kAmount && ParseRowAmount(v, cents)) {
        // Written in decimal from this double, which holds every amount of
        // up to 15 digits closely enough to come back to the same cents.
        worksheet_write_number(ws_, row_, col, static_cast<double>(cents) / 100.0, amount_);
        // A third more leaves room for the thousands separators: 1234567.00 has 10 characters, is
        // given 13 and is shown as 1,234,567.00 in 12.
        widths_[c] = std::max(widths_[c], v.size() + v.size() / 3);
      } else if (kind == ColumnKind::kDate && ParseRowDate(v, day)) {
        lxw_datetime dt{day.Year(), day.Month(), day.Day(), 0, 0, 0.0};
        worksheet_write_datetime(ws_, row_, col, &dt, date_);
      } else {
        worksheet_write_string(ws_, row_, col, v.c_str(), nullptr);
        widths_[c] = std::max(widths_[c], Columns(v));
      }
    }
    ++row_;
  }

  void End() { Widths(); }
  int count() const { return count_; }

 private:
  // The sheet being left gets its column widths first, while ws_ and widths_ still describe it.
  // The second part of the third job of "trial-balance" is then named "trial-balance 3 part 2"; a
  // first job that fits one sheet has the plain name.
  void Start() {
    Widths();
    ++part_;
    std::string title = name_;
    if (job_ > 1) title += " " + std::to_string(job_);
    if (part_ > 1) title += " part " + std::to_string(part_);
    ws_ = workbook_add_worksheet(book_, SheetName(title).c_str());
    if (ws_ == nullptr) throw KavError(ErrorKind::kDos, title, "cannot add the sheet");
    ++count_;
    row_ = 0;
    widths_.assign(columns_.size(), 8);
    for (const std::string& t : titles_) worksheet_write_string(ws_, row_++, 0, t.c_str(), bold_);
    if (!titles_.empty()) ++row_;
    for (size_t c = 0; c < columns_.size(); ++c) {
      worksheet_write_string(ws_, row_, static_cast<lxw_col_t>(c), columns_[c].c_str(), head_);
      widths_[c] = std::max(widths_[c], Columns(columns_[c]));
    }
    ++row_;
    // Five titles take rows 0 to 4, row 5 stays empty, the heads stand in row 6, and the freeze at
    // row 7 keeps all of them in view.
    worksheet_freeze_panes(ws_, row_, 0);
  }

  void Widths() {
    if (ws_ == nullptr) return;
    for (size_t c = 0; c < widths_.size(); ++c) {
      worksheet_set_column(ws_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                           std::min(kWidestColumn, static_cast<double>(widths_[c] + 2)), nullptr);
    }
  }

  lxw_workbook* book_;
  const std::vector<std::string>& columns_;
  std::string name_;
  std::vector<ColumnKind> kinds_;
  lxw_format *bold_, *head_, *amount_, *date_;
  lxw_worksheet* ws_ = nullptr;
  lxw_row_t row_ = 0;
  std::vector<size_t> widths_;
  std::vector<std::string> titles_;
  int job_ = 0;
  int part_ = 0;
  int count_ = 0;
};

}  // namespace

// For "-1234.50" the sign is taken off, the point stands at 4 with exactly two digits after it,
// and the digits run together as 123450, so cents becomes -123450. At most 16 digits before the
// point make 18 in all, which an int64_t holds. On false, cents is left as it was.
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
  // Just the length and the dashes are checked here; "2026-01-31" goes on as "20260131", and a
  // text that FromDtos turns into an empty date is refused.
  std::string digits = std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) +
                       std::string(text.substr(8, 2));
  day = Date::FromDtos(digits);
  return !day.IsEmpty();
}

XlsxRows::XlsxRows(const Printer& printer, std::vector<std::string> control_strings, fs::path file,
                   const fs::path& work_folder, std::string name, DateStyle style)
    : printer_(printer),
      controls_(std::move(control_strings)),
      file_(std::move(file)),
      tmpdir_(work_folder.string()),
      name_(std::move(name)),
      style_(style) {
  // Started in the constructor's body, when the other members are already initialised, since Write
  // uses them at once. written_ is set after Write has returned, which ends the wait in Finish.
  writer_ = std::thread([this] {
    Write();
    {
      std::lock_guard lock(mutex_);
      written_ = true;
    }
    changed_.notify_all();
  });
}

XlsxRows::~XlsxRows() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
  if (!finished_) {
    std::error_code ec;
    fs::remove(file_, ec);
  }
}

void XlsxRows::Columns(std::vector<std::string> names) {
  // Names count only until the first row's job is noted: the writer reads columns_ without the
  // lock, so they may not change once batches are on their way.
  if (columns_.empty() && job_ == 0) columns_ = std::move(names);
}

namespace {

// Whether the start of a job holds its first five rows, the heading and the
// range line.
bool HoldsTitles(const std::string& head) {
  // A form feed after the first byte means the first page ended with fewer lines, and a head that
  // has reached kJobHeadBytes is taken as it is, so neither keeps rows waiting for five line ends.
  return std::count(head.begin(), head.end(), '\n') >= 5 ||
         head.find('\f', 1) != std::string::npos || head.size() >= Printer::kJobHeadBytes;
}

}  // namespace

void XlsxRows::Row(std::vector<std::string> values) {
  if (job_ != printer_.jobs_begun()) {
    // The last job ended before its titles were complete. Its rows go out under head_, kept from
    // its last row, because the printer's head now belongs to the new job.
    if (!titled_) StartSheet(head_);
    job_ = printer_.jobs_begun();
    titled_ = false;
  }
  if (!titled_) {
    head_ = printer_.job_head();
    if (!HoldsTitles(head_)) {
      held_.push_back(std::move(values));
      return;
    }
    StartSheet(head_);
  }
  Push({false, std::move(values)});
}

void XlsxRows::StartSheet(const std::string& head) {
  titled_ = true;
  Push({true, TitlesOfCopy(ReadableCopy(head, controls_))});
  for (std::vector<std::string>& row : held_) Push({false, std::move(row)});
  held_.clear();
}

void XlsxRows::Push(Event e) {
  batch_.push_back(std::move(e));
  if (batch_.size() >= kBatch) Flush();
}

void XlsxRows::Flush() {
  if (batch_.empty()) return;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < kQueued; });
  queue_.push_back(std::move(batch_));
  batch_.clear();
  lock.unlock();
  changed_.notify_all();
}

int XlsxRows::Finish() {
  if (!titled_) StartSheet(head_);
  Flush();
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  changed_.notify_all();
  {
    // Closing the workbook zips its sheets, seconds for a long report, and
    // reads no table: a waiting change may go through meanwhile.
    std::unique_lock lock(mutex_);
    // The lock is let go around PausePoint, or the writer could neither take batches nor set
    // written_ during the pause.
    while (!changed_.wait_for(lock, std::chrono::milliseconds(5), [this] { return written_; })) {
      lock.unlock();
      PausePoint();
      lock.lock();
    }
  }
  // failure_ and sheets_ are written without the lock; joining first makes the writer's last
  // values visible here.
  writer_.join();
  if (failure_) {
    std::error_code ec;
    fs::remove(file_, ec);
    std::rethrow_exception(failure_);
  }
  finished_ = true;
  return sheets_;
}

// Runs in the writer thread from opening the workbook to closing it, so the zipping happens here
// while Finish waits. Failures are kept in failure_ for Finish to raise, since an exception
// leaving a thread ends the program.
void XlsxRows::Write() {
  lxw_workbook_options options{};
  // In this mode a row is written out once a later one begins, so cells must come in row order, as
  // Start and Row give them.
  options.constant_memory = LXW_TRUE;
  options.tmpdir = tmpdir_.data();
  options.use_zip64 = LXW_TRUE;
  const std::string path = file_.string();
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  bool failed = book == nullptr;
  if (failed) {
    failure_ = std::make_exception_ptr(KavError(ErrorKind::kDos, path, "cannot make the workbook"));
  }
  std::optional<Sheets> sheets;
  for (;;) {
    std::vector<Event> batch;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || done_; });
      // done_ ends the loop only with the queue empty, so batches queued before Finish are still
      // written.
      if (queue_.empty()) break;
      batch = std::move(queue_.front());
      queue_.pop_front();
    }
    changed_.notify_all();
    if (failed) continue;  // drained, so that the report never waits
    try {
      // Made with the first batch, not at the start: the column names are set by then, and taking
      // the batch under the lock makes them visible to this thread.
      if (!sheets) sheets.emplace(book, columns_, style_, name_);
      for (Event& e : batch) {
        if (e.new_sheet) {
          sheets->NewJob(std::move(e.values));
        } else {
          sheets->Row(e.values);
        }
      }
    } catch (...) {
      failure_ = std::current_exception();
      failed = true;
    }
  }
  if (book == nullptr) return;
  if (!failed && sheets) sheets->End();
  sheets_ = sheets ? sheets->count() : 0;
  // The workbook is closed whatever happened, so that its work files go.
  const lxw_error error = workbook_close(book);
  if (!failed && error != LXW_NO_ERROR) {
    failure_ = std::make_exception_ptr(KavError(ErrorKind::kDos, path, lxw_strerror(error)));
  }
}

}  // namespace kav
