/*
 * Turns report values into text fields and passes them to the session's row sink, if it has one.
 * CsvRows sends the header and the data rows through the same Write, so both are quoted alike.
 * Nothing holds rows back for a header, so Columns must be called before the first Row.
 */
#include "shell/report_rows.h"

#include <cstdio>
#include <utility>

#include "platform/values/cp437.h"
#include "platform/values/text.h"

namespace kav {
namespace {

bool NeedsQuotes(std::string_view field) {
  // front() and back() are undefined on an empty string, so this test comes first.
  if (field.empty()) return false;
  if (field.front() == ' ' || field.back() == ' ') return true;
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

void CsvRows::Columns(std::vector<std::string> names) {
  if (header_done_) return;
  header_done_ = true;
  Write(names);
}

void CsvRows::Row(std::vector<std::string> values) { Write(values); }

void CsvRows::Write(const std::vector<std::string>& values) {
  line_.clear();
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) line_ += ',';
    const std::string& v = values[i];
    if (!NeedsQuotes(v)) {
      line_ += v;
      continue;
    }
    line_ += '"';
    for (char c : v) {
      // An inner quote is written twice: 5" pipe becomes "5"" pipe".
      if (c == '"') line_ += '"';
      line_ += c;
    }
    line_ += '"';
  }
  line_ += "\r\n";
  out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

void RowColumns(Session& s, std::initializer_list<std::string_view> names) {
  if (s.rows == nullptr) return;
  std::vector<std::string> columns;
  for (std::string_view n : names) columns.emplace_back(n);
  s.rows->Columns(std::move(columns));
}

void RowOut(Session& s, std::vector<std::string> values) {
  if (s.rows != nullptr) s.rows->Row(std::move(values));
}

std::string RowAmount(Money amount) { return ToString(amount); }

std::string RowDate(Date date) {
  if (date.IsEmpty()) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year(), date.Month(), date.Day());
  return text;
}

std::string RowText(std::string_view text) {
  text = Trim(text);
  for (char c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and the test
    // would miss them.
    if (static_cast<unsigned char>(c) >= 0x80) return Cp437ToUtf8(text);
  }
  return std::string(text);  // plain ASCII reads the same in both
}

}  // namespace kav
