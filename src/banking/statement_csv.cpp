/*
 * Reads delimited text as a CsvMapping describes it. ReadCsv lets MappingFault reject an unusable
 * mapping, then walks the bytes with Record, which advances the position and line counter they
 * share. Each record with a date becomes a line of the one Statement returned, its date read by
 * CsvDate. Skipped records pass through Record too, so the line numbers in refusals remain those
 * of the file.
 */
#include "banking/statement_csv.h"

#include <algorithm>
#include <vector>

#include "banking/statement_text.h"

namespace kav {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The refusal in Record spells this number out, so the two must change together.
constexpr size_t kMaxColumns = 1000;

// The values of one record starting at `at`, which moves past it. A quoted
// value may hold the delimiter, a doubled quote and line ends, so the
// record may run over several lines; `line` counts them.
std::vector<std::string> Record(std::string_view bytes, size_t& at, char delimiter, int& line) {
  // Starts with one empty value, so a blank line comes back as a single empty value, which ReadCsv
  // recognises.
  std::vector<std::string> values(1);
  // An open quote runs to the end of the bytes; the refusal names the line where the record began,
  // not where reading stopped.
  const int first_line = line;
  bool quoted = false;
  while (at < bytes.size()) {
    const char c = bytes[at++];
    if (quoted) {
      if (c == '"') {
        // A doubled quote stands for one: "a ""b"" c" is read as a "b" c.
        if (at < bytes.size() && bytes[at] == '"') {
          values.back().push_back('"');
          ++at;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++line;
        values.back().push_back(c);
      }
      continue;
    }
    // A quote opens a quoted value only when nothing but blanks came before it, and those are
    // dropped. Later in a value it is an ordinary character, as in 5" pipe.
    if (c == '"' && TrimSpace(values.back()).empty()) {
      values.back().clear();
      quoted = true;
    } else if (c == delimiter) {
      // A line of nothing but delimiters would otherwise cost memory many
      // times its length.
      if (values.size() >= kMaxColumns) RefuseStatement(first_line, "more than 1000 columns");
      values.emplace_back();
    } else if (c == '\n') {
      ++line;
      return values;
    } else if (c != '\r') {
      // Carriage returns outside quotes are dropped, so CRLF and LF files give the same values.
      values.back().push_back(c);
    }
  }
  if (quoted) RefuseStatement(first_line, "a quote is not closed");
  return values;
}

// The date `text` in `format`: DD, MM, YY and YYYY stand for the parts, any
// other character for a separator that must be there. Before a separator a
// day or a month may have one digit ("3/8/2016").
std::optional<Date> CsvDate(std::string_view text, std::string_view format) {
  text = TrimSpace(text);
  int day = -1, month = -1, year = -1;
  size_t t = 0;
  // Takes up to `most` digits from `t` on and moves past them, or gives -1 and stays put when
  // fewer than `least` are there.
  auto digits = [&text, &t](size_t least, size_t most) {
    size_t n = 0;
    while (n < most && t + n < text.size() && IsDigit(text[t + n])) ++n;
    if (n < least) return -1;
    const int value = DigitsValue(text.substr(t, n));
    t += n;
    return value;
  };
  for (size_t i = 0; i < format.size();) {
    auto part = [&](std::string_view code) { return format.substr(i, code.size()) == code; };
    // Without a separator the width is the only boundary, so two digits are required: DD/MM/YYYY
    // takes 3/8/2016, DDMMYYYY needs 03082016. A DD or MM that closes the format needs two as
    // well.
    const bool separator_next = i + 2 < format.size() && format[i + 2] != 'D' &&
                                format[i + 2] != 'M' && format[i + 2] != 'Y';
    // Tested before YY, which would otherwise match the first half of YYYY.
    if (part("YYYY")) {
      year = digits(4, 4);
      i += 4;
    } else if (part("YY")) {
      const int yy = digits(2, 2);
      year = yy < 0 ? -1 : ExpandYear(yy);
      i += 2;
    } else if (part("MM")) {
      month = digits(separator_next ? 1 : 2, 2);
      i += 2;
    } else if (part("DD")) {
      day = digits(separator_next ? 1 : 2, 2);
      i += 2;
    } else {
      if (t >= text.size() || text[t] != format[i]) return std::nullopt;
      ++t;
      ++i;
    }
  }
  // Text left over refuses the date: 03.08.2016 10:15 does not fit DD.MM.YYYY. A part that failed
  // or that the format lacks is still -1.
  if (t != text.size() || day < 0 || month < 0 || year < 0) return std::nullopt;
  return CheckedDate(year, month, day);
}

}  // namespace

std::string MappingFault(const CsvMapping& m) {
  if (m.date_column <= 0) return "no date column";
  // A signed amount column is enough by itself; without one, both the debit and the credit column
  // are needed.
  if (m.amount_column <= 0 && (m.debit_column <= 0 || m.credit_column <= 0)) {
    return "neither an amount nor a debit and a credit column";
  }
  if (m.decimal != '.' && m.decimal != ',') return "the decimal separator is not . or ,";
  if (m.delimiter == '"' || m.delimiter == '\n' || m.delimiter == '\r' || m.delimiter == 0) {
    return "the delimiter cannot be a quote or a line end";
  }
  const std::string_view f = m.date_format;
  // Looking for YY covers YYYY too, since the longer code contains it.
  if (f.find("DD") == std::string_view::npos || f.find("MM") == std::string_view::npos ||
      f.find("YY") == std::string_view::npos) {
    return "the date format needs DD, MM and YY or YYYY";
  }
  if (m.skip < 0) return "lines to skip cannot be negative";
  return {};
}

StatementFile ReadCsv(std::string_view bytes, const CsvMapping& m) {
  if (const std::string fault = MappingFault(m); !fault.empty()) {
    RefuseStatement(1, "the bank's CSV layout: " + fault);
  }
  bytes = WithoutBom(bytes);
  const Charset charset = GuessCharset(bytes);
  // The group separator is whichever of the two the decimal is not: with a decimal comma, 1.234,56
  // is 1234.56.
  const char group = m.decimal == ',' ? '.' : ',';
  StatementFile file;
  file.format = StatementFormat::kCsv;
  Statement& st = file.statements.emplace_back();
  // Unmapped columns are 0 and do not count. Once a record has this many values, `value` can index
  // a mapped column without a check of its own.
  const int widest = std::max({m.date_column, m.amount_column, m.debit_column, m.credit_column,
                               m.reference_column, m.cheque_column, m.text_column});
  size_t at = 0;
  int line = 1;
  // Counts records, not physical lines: a quoted heading that runs over two lines is one skip, and
  // a blank line is one too.
  for (int skipped = 0; skipped < m.skip && at < bytes.size(); ++skipped) {
    Record(bytes, at, m.delimiter, line);
  }
  while (at < bytes.size()) {
    const int record_line = line;
    const std::vector<std::string> values = Record(bytes, at, m.delimiter, line);
    if (values.size() == 1 && TrimSpace(values[0]).empty()) continue;  // a blank line
    if (static_cast<int>(values.size()) < widest) {
      RefuseStatement(record_line, "column " + std::to_string(widest) + " is missing");
    }
    auto value = [&values](int column) -> std::string_view {
      return column > 0 ? TrimSpace(values[column - 1]) : std::string_view();
    };
    // Exports put totals and balances above or below the entries; a line
    // with no digit where the date stands is such a line, not an entry.
    const std::string_view date_text = value(m.date_column);
    // A word such as Total in the date column passes over the record, whereas 31.02.2016 has
    // digits and is refused as a bad date.
    if (std::none_of(date_text.begin(), date_text.end(), IsDigit)) continue;
    StatementLine l;
    l.source_line = record_line;
    const std::optional<Date> day = CsvDate(value(m.date_column), m.date_format);
    if (!day) {
      RefuseStatement(record_line, "date \"" + std::string(value(m.date_column).substr(0, 20)) +
                                       "\" is no date of " + m.date_format);
    }
    l.date = *day;
    auto amount_of = [&](int column) {
      std::string text(value(column));
      // Some exports group thousands with blanks: 1 234,56 becomes 1234,56 before parsing.
      std::erase(text, ' ');
      const std::optional<Money> a = ParseAmount(text, m.decimal, group);
      if (!a) {
        RefuseStatement(record_line, "amount \"" + text.substr(0, 20) + "\" does not parse");
      }
      return *a;
    };
    if (m.amount_column > 0) {
      l.amount = amount_of(m.amount_column);
    } else {
      const bool has_debit = !value(m.debit_column).empty();
      const bool has_credit = !value(m.credit_column).empty();
      if (!has_debit && !has_credit) RefuseStatement(record_line, "neither debit nor credit");
      // Abs makes 50,00 and -50,00 both money out. A credit keeps its sign, and a record with both
      // filled gives the net: debit 30,00 and credit 100,00 make 70,00.
      if (has_debit) l.amount -= amount_of(m.debit_column).Abs();
      if (has_credit) l.amount += amount_of(m.credit_column);
    }
    l.reference = ToCp437(value(m.reference_column), charset);
    for (char c : value(m.cheque_column)) {
      if (IsDigit(c)) l.cheque.push_back(c);
    }
    l.text = ToCp437(value(m.text_column), charset);
    st.lines.push_back(std::move(l));
  }
  // A file of headings or totals alone is refused, so a returned statement has at least one line.
  if (st.lines.empty()) RefuseStatement(1, "no statement in the file");
  return file;
}

}  // namespace kav
