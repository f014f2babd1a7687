/*
 * Stores and reads back two tables per ledger, one of applied statement lines and one of CSV
 * layouts, and computes the keys that recognise a line. The readers treat a missing table as
 * empty, while the writing side goes through OpenOrMake, which creates it. StatementLineKeys needs
 * all lines of a file at once, because a key can depend on the others. RememberAppliedLine stores
 * such a key, and AppliedLineKeys returns it without padding, ready to be compared.
 */
#include "banking/statement_memory.h"

#include <cstdio>
#include <map>
#include <tuple>

#include "ledger/file_set.h"
#include "platform/storage/transaction.h"
#include "platform/values/hash64.h"

namespace kav {
namespace {

// Room for one letter giving the kind of key and up to 39 characters of a bank's id; a longer id
// is stored as the letter and 16 digits of a digest.
constexpr int kKeyWidth = 40;

const Layout& AppliedLayout() {
  static const Layout layout = {{"STLBANK", FieldType::kNumeric, 2, 0},
                                {"STLKEY", FieldType::kChar, kKeyWidth, 0},
                                {"STLDATE", FieldType::kDate, 8, 0},
                                {"STLAMT", FieldType::kNumeric, 14, 2}};
  return layout;
}

const Layout& CsvLayoutLayout() {
  static const Layout layout = {
      {"STCBANK", FieldType::kNumeric, 2, 0},   {"STCDELIM", FieldType::kChar, 1, 0},
      {"STCDECIMAL", FieldType::kChar, 1, 0},   {"STCSKIP", FieldType::kNumeric, 3, 0},
      {"STCDATE", FieldType::kNumeric, 3, 0},   {"STCDATEFMT", FieldType::kChar, 10, 0},
      {"STCAMOUNT", FieldType::kNumeric, 3, 0}, {"STCDEBIT", FieldType::kNumeric, 3, 0},
      {"STCCREDIT", FieldType::kNumeric, 3, 0}, {"STCREF", FieldType::kNumeric, 3, 0},
      {"STCCHEQUE", FieldType::kNumeric, 3, 0}, {"STCTEXT", FieldType::kNumeric, 3, 0}};
  return layout;
}

std::string Hex(uint64_t h) {
  // Sixteen digits and the closing null; the zero fill gives every digest the same length.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

Table OpenOrMake(const DataDir& dir, std::string_view table, const Layout& layout) {
  if (!dir.Exists(table, ".DBF")) Table::Create(dir, table, layout);
  return Table::Open(dir, table);
}

}  // namespace

std::string AppliedLinesTableName(int PROJID) { return "STL" + LedgerSuffix(PROJID); }
std::string CsvLayoutTableName(int PROJID) { return "STC" + LedgerSuffix(PROJID); }

std::vector<std::string> StatementLineKeys(const std::vector<StatementLine>& lines) {
  std::vector<std::string> keys;
  keys.reserve(lines.size());
  // An id the bank gives more than one line of the file ("NONREF") tells
  // them apart no better than none.
  std::map<std::string, int> ids;
  for (const StatementLine& l : lines) ++ids[l.bank_id];
  std::map<std::tuple<int32_t, int64_t, std::string>, int> seen;
  for (const StatementLine& l : lines) {
    if (!l.bank_id.empty() && ids[l.bank_id] == 1) {
      // Stored as given while it fits, so that a key can be read back.
      keys.push_back(l.bank_id.size() < kKeyWidth
                         ? "I" + l.bank_id
                         : "H" + Hex(Hash64(l.bank_id.data(), l.bank_id.size())));
      continue;
    }
    // Counts the lines alike so far: two charges of -5.00 on one day without a reference get 1 and
    // 2, and so different text to digest. The line's narration plays no part.
    const int n = ++seen[{l.date.Serial(), l.amount.cents(), l.reference}];
    // Keys already in the table were made from this exact string, so a change to its format would
    // make lines applied earlier look new.
    const std::string what = l.date.Dtos() + "|" + std::to_string(l.amount.cents()) + "|" +
                             l.reference + "|" + std::to_string(n);
    keys.push_back("D" + Hex(Hash64(what.data(), what.size())));
  }
  return keys;
}

std::set<std::string> AppliedLineKeys(const DataDir& dir, std::string_view table, int bank) {
  std::set<std::string> keys;
  if (!dir.Exists(table, ".DBF")) return keys;
  Table t = Table::Open(dir, table);
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    if (t.Int("STLBANK") == bank) {
      // The field may come back filled with blanks to its width, and the key must equal what
      // StatementLineKeys returns.
      std::string key = t.Str("STLKEY");
      while (!key.empty() && key.back() == ' ') key.pop_back();
      keys.insert(std::move(key));
    }
  }
  return keys;
}

Table OpenAppliedLines(const DataDir& dir, std::string_view table) {
  return OpenOrMake(dir, table, AppliedLayout());
}

void RememberAppliedLine(Table& applied, int bank, std::string_view key,
                         const StatementLine& line) {
  applied.AppendBlank();
  applied.SetInt("STLBANK", bank);
  applied.SetStr("STLKEY", key);
  applied.SetDate("STLDATE", line.date);
  // An amount too wide for the field is left out instead of written. Recognising the line does not
  // suffer, since AppliedLineKeys reads only the bank and the key.
  if (applied.Fits("STLAMT", line.amount)) applied.SetMoney("STLAMT", line.amount);
}

std::optional<CsvMapping> LoadCsvLayout(const DataDir& dir, std::string_view table, int bank) {
  if (!dir.Exists(table, ".DBF")) return std::nullopt;
  Table t = Table::Open(dir, table);
  if (!t.Locate([bank](const Table& r) { return r.Int("STCBANK") == bank; })) return std::nullopt;
  CsvMapping m;
  const std::string delimiter = t.Str("STCDELIM");
  // An empty field falls back to a semicolon here, and to a comma for the decimal sign below.
  m.delimiter = delimiter.empty() ? ';' : delimiter[0];
  const std::string decimal = t.Str("STCDECIMAL");
  m.decimal = decimal.empty() ? ',' : decimal[0];
  m.skip = static_cast<int>(t.Int("STCSKIP"));
  m.date_column = static_cast<int>(t.Int("STCDATE"));
  m.date_format = t.Str("STCDATEFMT");
  while (!m.date_format.empty() && m.date_format.back() == ' ') m.date_format.pop_back();
  m.amount_column = static_cast<int>(t.Int("STCAMOUNT"));
  m.debit_column = static_cast<int>(t.Int("STCDEBIT"));
  m.credit_column = static_cast<int>(t.Int("STCCREDIT"));
  m.reference_column = static_cast<int>(t.Int("STCREF"));
  m.cheque_column = static_cast<int>(t.Int("STCCHEQUE"));
  m.text_column = static_cast<int>(t.Int("STCTEXT"));
  return m;
}

void SaveCsvLayout(const DataDir& dir, std::string_view table, int bank, const CsvMapping& m) {
  Table t = OpenOrMake(dir, table, CsvLayoutLayout());
  // Begun once the table is open, so that making a missing table stays outside the change.
  Transaction change(dir);
  // A record is appended only when the bank has none and is overwritten otherwise, so saving again
  // adds no second layout for LoadCsvLayout to choose from.
  if (!t.Locate([bank](const Table& r) { return r.Int("STCBANK") == bank; })) {
    t.AppendBlank();
    t.SetInt("STCBANK", bank);
  }
  // The length is given because a lone char has no closing null to end the text.
  t.SetStr("STCDELIM", std::string_view(&m.delimiter, 1));
  t.SetStr("STCDECIMAL", std::string_view(&m.decimal, 1));
  t.SetInt("STCSKIP", m.skip);
  t.SetInt("STCDATE", m.date_column);
  t.SetStr("STCDATEFMT", m.date_format);
  t.SetInt("STCAMOUNT", m.amount_column);
  t.SetInt("STCDEBIT", m.debit_column);
  t.SetInt("STCCREDIT", m.credit_column);
  t.SetInt("STCREF", m.reference_column);
  t.SetInt("STCCHEQUE", m.cheque_column);
  t.SetInt("STCTEXT", m.text_column);
  change.Commit();
}

}  // namespace kav
