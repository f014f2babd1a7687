#include "banking/statement_mt940.h"

#include <string>
#include <vector>

#include "banking/statement_text.h"

namespace kav {
namespace {

// One field of the message: its tag ("61"), its text with the lines under
// it joined by '\n', and the line it starts on.
struct Field {
  std::string tag;
  std::string text;
  int line = 1;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ":TAG:" at the start of `line`: the tag is two digits and maybe a letter.
bool TagOf(std::string_view line, std::string& tag, std::string_view& rest) {
  if (line.size() < 4 || line[0] != ':') return false;
  const size_t end = line.find(':', 1);
  if (end == std::string_view::npos || end < 3 || end > 4) return false;
  if (!IsDigit(line[1]) || !IsDigit(line[2])) return false;
  if (end == 4 && !(line[3] >= 'A' && line[3] <= 'Z')) return false;
  tag = std::string(line.substr(1, end - 1));
  rest = line.substr(end + 1);
  return true;
}

std::vector<Field> Fields(std::string_view bytes) {
  std::vector<Field> fields;
  // After the "-" that ends a message, lines up to the next tag (a bank's
  // header before the next message) belong to no field.
  bool open = false;
  int number = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The SWIFT envelope: "{1:...}{2:...}{4:" before the fields, "-}" after.
    if (line.substr(0, 3) == "{1:" || line.substr(0, 3) == "{4:") {
      const size_t four = line.find("{4:");
      if (four == std::string_view::npos) continue;
      line.remove_prefix(four + 3);
    }
    if (line == "-}" || line == "-" || line.substr(0, 2) == "-}") {
      open = false;
      continue;
    }
    std::string tag;
    std::string_view rest;
    if (TagOf(line, tag, rest)) {
      fields.push_back({tag, std::string(rest), number});
      open = true;
    } else if (open && !TrimSpace(line).empty()) {
      fields.back().text.push_back('\n');
      fields.back().text.append(line);
    }
  }
  return fields;
}

Date Yymmdd(std::string_view text, int line) {
  const int yy = text.size() == 6 ? DigitsValue(text.substr(0, 2)) : -1;
  const std::optional<Date> d = yy < 0 ? std::nullopt
                                       : CheckedDate(ExpandYear(yy), DigitsValue(text.substr(2, 2)),
                                                     DigitsValue(text.substr(4, 2)));
  if (!d) RefuseStatement(line, "date " + std::string(text) + " is no date");
  return *d;
}

// "C231231EUR1234,56": the mark, the date, the currency, the amount.
Money Balance(const Field& f, Date& day) {
  const std::string_view t = TrimSpace(std::string_view(f.text).substr(0, f.text.find('\n')));
  if (t.size() < 11 || (t[0] != 'C' && t[0] != 'D')) {
    RefuseStatement(f.line, ":" + f.tag + ": is not a balance");
  }
  day = Yymmdd(t.substr(1, 6), f.line);
  const std::optional<Money> amount = ParseAmount(t.substr(10), ',');
  if (!amount || amount->IsNegative()) {
    RefuseStatement(f.line, ":" + f.tag + ": amount does not parse");
  }
  return t[0] == 'D' ? -*amount : *amount;
}

std::string CleanText(std::string_view text) {
  // Structured :86: texts ("020?00TRANSFER?20...") put "?NN" before each
  // subfield, which reads as a gap; their lines are cut at 65 characters
  // wherever that falls, mid-word too, so they join without one.
  const std::string_view head = TrimSpace(text);
  const bool structured = head.size() >= 4 && IsDigit(head[0]) && IsDigit(head[1]) &&
                          IsDigit(head[2]) && head[3] == '?';
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '?' && i + 2 < text.size() && IsDigit(text[i + 1]) && IsDigit(text[i + 2])) {
      out.push_back(' ');
      i += 2;
      continue;
    }
    if (text[i] == '\r') continue;
    if (text[i] == '\n') {
      if (!structured) out.push_back(' ');
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

// ":61:YYMMDD[MMDD]{C|D|RC|RD}[funds]amount{type}{reference}[//bank ref]".
StatementLine Entry(const Field& f, Charset charset) {
  StatementLine l;
  l.source_line = f.line;
  const size_t nl = f.text.find('\n');
  const std::string_view first = std::string_view(f.text).substr(0, nl);
  size_t i = 0;
  if (first.size() < 6) RefuseStatement(f.line, ":61: is too short");
  const Date value = Yymmdd(first.substr(0, 6), f.line);
  i = 6;
  l.date = value;
  if (first.size() >= i + 4 && IsDigit(first[i]) && IsDigit(first[i + 1]) &&
      IsDigit(first[i + 2]) && IsDigit(first[i + 3])) {
    const int month = DigitsValue(first.substr(i, 2));
    const int day = DigitsValue(first.substr(i + 2, 2));
    int year = value.Year();
    // The entry date of a value date across the year's end.
    if (month == 12 && value.Month() == 1) --year;
    if (month == 1 && value.Month() == 12) ++year;
    const std::optional<Date> entry = CheckedDate(year, month, day);
    if (!entry)
      RefuseStatement(f.line, "entry date " + std::string(first.substr(i, 4)) + " is no date");
    l.date = *entry;
    i += 4;
  }
  bool debit = false;
  if (first.substr(i, 2) == "RC") {
    debit = true;  // a credit taken back
    i += 2;
  } else if (first.substr(i, 2) == "RD") {
    i += 2;
  } else if (i < first.size() && (first[i] == 'C' || first[i] == 'D')) {
    debit = first[i] == 'D';
    ++i;
  } else {
    RefuseStatement(f.line, ":61: has no debit or credit mark");
  }
  if (i < first.size() && !IsDigit(first[i])) ++i;  // the funds code
  const size_t amount_start = i;
  while (i < first.size() && (IsDigit(first[i]) || first[i] == ',')) ++i;
  const std::optional<Money> amount =
      ParseAmount(first.substr(amount_start, i - amount_start), ',');
  // The type code follows the amount; anything else there is the amount
  // written in a way MT940 does not allow (a decimal point).
  if (!amount || i >= first.size() || (first[i] != 'N' && first[i] != 'F' && first[i] != 'S')) {
    RefuseStatement(f.line, ":61: amount does not parse");
  }
  l.amount = debit ? -*amount : *amount;
  std::string_view rest = first.substr(i);
  const std::string_view type = rest.substr(0, 4);
  rest.remove_prefix(type.size());
  const size_t slashes = rest.find("//");
  std::string_view reference = rest.substr(0, slashes);
  if (slashes != std::string_view::npos) {
    l.bank_id = ToCp437(TrimSpace(rest.substr(slashes + 2)), charset);
  }
  reference = TrimSpace(reference);
  if (reference == "NONREF") reference = {};
  if (type.substr(1) == "CHK" && !reference.empty()) {
    for (char c : reference) {
      if (IsDigit(c)) l.cheque.push_back(c);
    }
  }
  l.reference = ToCp437(reference, charset);
  if (nl != std::string::npos) l.text = ToCp437(std::string_view(f.text).substr(nl + 1), charset);
  return l;
}

}  // namespace

namespace {

// True when a line of `head` starts with `tag`; a tag elsewhere ("10:20:25"
// in a CSV export's times) is no field.
bool FieldInHead(std::string_view head, std::string_view tag) {
  for (size_t at = head.find(tag); at != std::string_view::npos; at = head.find(tag, at + 1)) {
    if (at == 0 || head[at - 1] == '\n' || head[at - 1] == '\r') return true;
    // The SWIFT envelope puts the first field after "{4:" on the same line.
    if (at >= 3 && head.substr(at - 3, 3) == "{4:") return true;
  }
  return false;
}

}  // namespace

bool LooksLikeMt940(std::string_view bytes) {
  const std::string_view head = WithoutBom(bytes).substr(0, 4096);
  return (FieldInHead(head, ":20:") && (FieldInHead(head, ":25:") || FieldInHead(head, ":60F:"))) ||
         head.substr(0, 3) == "{1:";
}

StatementFile ReadMt940(std::string_view bytes) {
  bytes = WithoutBom(bytes);
  const Charset charset = GuessCharset(bytes);
  StatementFile file;
  file.format = StatementFormat::kMt940;
  Statement* st = nullptr;
  StatementLine* last = nullptr;
  int st_line = 1;  // the line of the statement's :20:
  // A statement names its account, and one that opens with a balance, or
  // has no entry at all, ends with one: without, the file was cut short or
  // damaged there.
  auto check = [&] {
    if (!st) return;
    if (st->account.empty()) RefuseStatement(st_line, "statement without its account :25:");
    if ((st->opening || st->lines.empty()) && !st->closing) {
      RefuseStatement(st_line, "statement cut short: no closing balance :62F:");
    }
  };
  for (const Field& f : Fields(bytes)) {
    if (f.tag == "20") {
      check();
      st = &file.statements.emplace_back();
      st_line = f.line;
      last = nullptr;
      continue;
    }
    if (!st) RefuseStatement(f.line, ":" + f.tag + ": before the statement's :20:");
    if (f.tag == "25") {
      st->account = ToCp437(TrimSpace(f.text), charset);
      // "BLZ/account" in German banks' files.
      if (const size_t slash = st->account.find('/'); slash != std::string::npos) {
        st->bank_code = st->account.substr(0, slash);
        st->account = st->account.substr(slash + 1);
      }
    } else if (f.tag == "60F" || f.tag == "60M") {
      Date day;
      st->opening = Balance(f, day);
    } else if (f.tag == "62F" || f.tag == "62M") {
      st->closing = Balance(f, st->closing_date);
      last = nullptr;  // a :86: after the balances is the statement's own
    } else if (f.tag == "61") {
      st->lines.push_back(Entry(f, charset));
      last = &st->lines.back();
    } else if (f.tag == "86" && last) {
      // Some banks write the text of one entry as several :86: fields.
      last->text = JoinText(last->text, ToCp437(CleanText(f.text), charset));
    } else if (f.tag == "64" || f.tag == "65") {
      last = nullptr;
    }
  }
  check();
  if (file.statements.empty()) RefuseStatement(1, "no statement in the file");
  return file;
}

}  // namespace kav
