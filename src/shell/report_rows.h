// The printed lines of a report as rows of values, for a program that wants
// the figures rather than the paper (kav-report --format csv). A report that
// is given a sink (Session::rows) hands it, beside each detail line, caption
// and total it prints, the same values as plain data: amounts as signed
// decimals with a point, dates as YYYY-MM-DD. Page furniture (titles,
// carried and brought-forward lines) is not a row: it repeats figures.
//
//   RowColumns(s, {"row", "account", "description", "balance"});  // once
//   RowOut(s, {"account", EXPACC(code), description, RowAmount(balance)});
//
// Without a sink both calls do nothing, so the menu's reports pay nothing.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/date.h"
#include "platform/values/money.h"
#include "shell/session.h"

namespace kav {

class ReportRows {
 public:
  virtual ~ReportRows() = default;
  // The names of the columns; the first call of a run is the one kept.
  virtual void Columns(std::vector<std::string> names) = 0;
  virtual void Row(std::vector<std::string> values) = 0;
};

// RFC 4180: fields separated by commas, quoted when they hold a comma, a
// quote, a line end or a blank at either end, quotes doubled; CR LF after
// each row; the header row first.
class CsvRows : public ReportRows {
 public:
  explicit CsvRows(std::ostream& out) : out_(out) {}
  void Columns(std::vector<std::string> names) override;
  void Row(std::vector<std::string> values) override;

 private:
  void Write(const std::vector<std::string>& values);
  std::ostream& out_;
  std::string line_;  // the row being written, kept for its capacity
  bool header_done_ = false;
};

inline bool WantsRows(const Session& s) { return s.rows != nullptr; }
void RowColumns(Session& s, std::initializer_list<std::string_view> names);
void RowOut(Session& s, std::vector<std::string> values);

// "-1234.50", "0.00": the exact cents, signed, with a point.
std::string RowAmount(Money amount);
// "2026-01-31", or "" for the empty date.
std::string RowDate(Date date);
// Text as a field holds it (code page 437), in UTF-8 as the readable copy of
// a printout is, the blanks that pad it cut at both ends.
std::string RowText(std::string_view text);

}  // namespace kav
