// Two passes over the history, neither holding it: the first adds up, per
// account, the posted lines dated on or after the start (the opening balance
// is the chart's balance less that sum) and notes whether any group of the
// range fails to balance; the second writes the groups as they come. Only
// the chart (an entry per account) and the group being written are held.
#include "reports/journal_export.h"

#include <map>
#include <unordered_set>
#include <vector>

#include "ledger/account_code.h"
#include "ledger/batch_record.h"
#include "ledger/chart_record.h"
#include "ledger/transaction_line.h"
#include "platform/storage/dbf_table.h"
#include "reports/transactions_report.h"
#include "shell/report_rows.h"

namespace kav {
namespace {

// Where a line whose reference does not add up to nothing is balanced, so
// that the journal's programs still read it; its balance is what the
// ledger is out by.
constexpr std::string_view kUnbalancedAccount = "Equity:Unbalanced";

struct Account {
  std::string code;  // compact
  std::string description;
  std::string type;
  Money balance;     // ACCBAL
  Money from_start;  // posted lines dated on or after the start
  bool in_chart = false;
  bool used = false;  // a line of the range posts to it
  std::string name;   // in the journal's format
};

using Accounts = std::map<std::string, Account>;

std::string_view RootOf(std::string_view type) {
  if (type == "A") return "Assets";
  if (type == "L") return "Liabilities";
  if (type == "R") return "Income";
  return "Expenses";  // E, O and the default of the chart, E
}

// Runs of blanks made one, none at either end.
std::string Squeezed(std::string_view text, char blank) {
  std::string out;
  for (char c : text) {
    if (c == blank && (out.empty() || out.back() == blank)) continue;
    out += c;
  }
  while (!out.empty() && out.back() == blank) out.pop_back();
  return out;
}

std::string Replaced(std::string text, std::string_view bad, char with) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || bad.find(c) != std::string_view::npos) c = with;
  }
  return text;
}

// ---- ledger ---------------------------------------------------------------

// A description after the date and code: a ";" would start a note.
std::string LedgerDescription(std::string_view text) {
  std::string d = Squeezed(Replaced(std::string(text), ";", ','), ' ');
  if (!d.empty() && d.front() == '(') d.front() = '[';
  return d;
}

// A note: ":" would make a tag or a value ("date:" a posting's date), and
// brackets a date.
std::string LedgerNote(std::string_view text) {
  std::string n = Replaced(std::string(text), ":", ' ');
  for (char& c : n) {
    if (c == '[') c = '(';
    if (c == ']') c = ')';
  }
  return Squeezed(n, ' ');
}

std::string LedgerAmount(Money m, const std::string& commodity) {
  return ToString(m) + " " + commodity;
}

// ---- beancount ------------------------------------------------------------

std::string BeancountString(std::string_view text) {
  std::string q = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

// ---- both -----------------------------------------------------------------

std::string LineNarration(const TransactionLine& line) {
  const std::string one = RowText(line.TRNNARR1);
  const std::string two = RowText(line.TRNNARR2);
  if (two.empty()) return one;
  if (one.empty()) return two;
  return one + " / " + two;
}

// Lines of the range in the history's order, each group of consecutive
// lines of one batch, reference and date handed to `each` whole.
class GroupReader {
 public:
  GroupReader(Session& s, const JournalRange& r) : s_(s), r_(r) {
    Table batches = Table::Open(s.dir, s.files.BATFILE);
    for (batches.GoTop(); !batches.Eof(); batches.Skip()) {
      const BatchRecord batch = BatchRecord::Read(batches);
      if (!batch.BATPOST) unposted_.insert(batch.BATID);
    }
  }

  // `later(line)` for every posted line dated on or after the start;
  // `each(lines)` for every group of the range.
  template <class Later, class Each>
  void Scan(Later later, Each each) {
    Table history = Table::Open(s_.dir, s_.files.TRNFILE);
    std::vector<TransactionLine> group;
    for (history.GoTop(); !history.Eof(); history.Skip()) {
      if (unposted_.contains(history.Int("TRNBATCHID"))) continue;
      const Date day = history.DateOf("TRNDATE");
      if (!r_.start.IsEmpty() && day < r_.start) continue;
      TransactionLine line = TransactionLine::Read(history);
      later(line);
      if (!r_.finish.IsEmpty() && day > r_.finish) continue;
      if (!group.empty() &&
          (group.front().TRNBATCHID != line.TRNBATCHID || group.front().TRNREF != line.TRNREF ||
           group.front().TRNDATE != line.TRNDATE)) {
        each(group);
        group.clear();
      }
      group.push_back(std::move(line));
    }
    if (!group.empty()) each(group);
  }

 private:
  Session& s_;
  const JournalRange& r_;
  std::unordered_set<int64_t> unposted_;
};

Accounts ReadChart(Session& s) {
  Accounts accounts;
  Table chart = Table::Open(s.dir, s.files.ACCFILE);
  for (chart.GoTop(); !chart.Eof(); chart.Skip()) {
    const ChartRecord record = ChartRecord::Read(chart);
    const std::string& code = record.ACCNUMBER;
    if (IFSHED(code)) continue;  // headings hold the sums of their accounts
    Account& a = accounts[code];
    a.code = code;
    a.description = record.ACCDESCRIP;
    a.type = record.ACCTYPE;
    a.balance = record.ACCBAL;
    a.in_chart = true;
  }
  return accounts;
}

Account& AccountOf(Accounts& accounts, const std::string& code) {
  Account& a = accounts[code];
  if (a.code.empty()) a.code = code;
  return a;
}

Money Sum(const std::vector<TransactionLine>& group) {
  Money sum;
  for (const TransactionLine& l : group) sum += l.TRNAMT;
  return sum;
}

// The accounts' names in `format` and what the journal needs besides.
struct Plan {
  Accounts accounts;
  std::vector<std::pair<const Account*, Money>> opening;  // in code order
  bool unbalanced = false;  // a group, or the opening, needs kUnbalancedAccount
  Money opening_out_by;
  int64_t lines = 0;
};

std::string NameOf(const Account& a, JournalFormat format) {
  std::string description = a.in_chart ? a.description : std::string("not in the chart");
  if (format == JournalFormat::kBeancount) {
    return BeancountAccountName(a.code, description, a.type);
  }
  return LedgerAccountName(a.code, description, a.type);
}

Plan MakePlan(Session& s, JournalFormat format, GroupReader& reader) {
  Plan p;
  p.accounts = ReadChart(s);
  reader.Scan(
      [&](const TransactionLine& line) {
        AccountOf(p.accounts, line.TRNACC).from_start += line.TRNAMT;
      },
      [&](const std::vector<TransactionLine>& group) {
        for (const TransactionLine& l : group) AccountOf(p.accounts, l.TRNACC).used = true;
        p.lines += static_cast<int64_t>(group.size());
        if (!Sum(group).IsZero()) p.unbalanced = true;
      });
  for (auto& [code, a] : p.accounts) {
    a.name = NameOf(a, format);
    // An account missing from the chart has no balance to open with.
    const Money opening = a.in_chart ? a.balance - a.from_start : Money();
    if (!opening.IsZero()) {
      p.opening.emplace_back(&a, opening);
      p.opening_out_by += opening;
    }
  }
  if (!p.opening_out_by.IsZero()) p.unbalanced = true;
  return p;
}

// ---- the writers ----------------------------------------------------------

class LedgerWriter {
 public:
  LedgerWriter(Session& s, const JournalRange& r, Plan& p, std::ostream& out)
      : s_(s), r_(r), p_(p), out_(out) {}

  void Head() {
    out_ << "; The general journal of " << RowText(s_.TITLE) << ", " << RowDate(r_.start) << " to "
         << RowDate(r_.finish) << ", from KAV\n";
  }

  void Opening(Date day) {
    if (p_.opening.empty()) return;
    out_ << "\n" << RowDate(day) << " * Opening balances\n";
    for (const auto& [a, amount] : p_.opening) Posting(a->name, amount, "");
    if (!p_.opening_out_by.IsZero()) Posting(kUnbalancedAccount, -p_.opening_out_by, "");
  }

  void Transaction(const std::vector<TransactionLine>& group) {
    const TransactionLine& first = group.front();
    std::string code = Replaced(RowText(first.TRNREF), "()", '-');
    out_ << "\n" << RowDate(first.TRNDATE) << " *";
    if (!code.empty()) out_ << " (" << code << ")";
    out_ << " " << LedgerDescription(LineNarration(first)) << "\n    ; batch " << first.TRNBATCHID
         << ", " << Squeezed(TransactionTypeText(s_, first.TRNTYPE), ' ') << "\n";
    for (const TransactionLine& l : group) {
      Posting(p_.accounts[l.TRNACC].name, l.TRNAMT, LedgerNote(LineNarration(l)));
    }
    const Money out_by = Sum(group);
    if (!out_by.IsZero()) Posting(kUnbalancedAccount, -out_by, "");
  }

 private:
  void Posting(std::string_view account, Money amount, const std::string& note) {
    line_.assign("    ");
    line_ += account;
    const std::string figure = LedgerAmount(amount, r_.commodity);
    // Two blanks at least end the account's name.
    const size_t width = line_.size() + 2 + figure.size();
    if (width < 72) line_.append(72 - width, ' ');
    line_ += "  ";
    line_ += figure;
    if (!note.empty()) {
      line_ += "  ; ";
      line_ += note;
    }
    line_ += '\n';
    out_ << line_;
  }

  Session& s_;
  const JournalRange& r_;
  Plan& p_;
  std::ostream& out_;
  std::string line_;
};

class BeancountWriter {
 public:
  BeancountWriter(Session& s, const JournalRange& r, Plan& p, std::ostream& out)
      : s_(s), r_(r), p_(p), out_(out) {}

  void Head(Date day) {
    out_ << "; The general journal of " << RowText(s_.TITLE) << ", " << RowDate(r_.start) << " to "
         << RowDate(r_.finish) << ", from KAV\n"
         << "option \"title\" " << BeancountString(RowText(s_.TITLE)) << "\n"
         << "option \"operating_currency\" \"" << r_.commodity << "\"\n\n";
    for (const auto& [code, a] : p_.accounts) {
      if (a.used || HasOpening(a)) out_ << RowDate(day) << " open " << a.name << "\n";
    }
    if (p_.unbalanced) out_ << RowDate(day) << " open " << kUnbalancedAccount << "\n";
  }

  void Opening(Date day) {
    if (p_.opening.empty()) return;
    out_ << "\n" << RowDate(day) << " * \"Opening balances\"\n";
    for (const auto& [a, amount] : p_.opening) Posting(a->name, amount);
    if (!p_.opening_out_by.IsZero()) Posting(kUnbalancedAccount, -p_.opening_out_by);
  }

  void Transaction(const std::vector<TransactionLine>& group) {
    const TransactionLine& first = group.front();
    out_ << "\n"
         << RowDate(first.TRNDATE) << " * " << BeancountString(RowText(first.TRNREF)) << " "
         << BeancountString(LineNarration(first)) << "\n  batch: " << first.TRNBATCHID
         << "\n  kind: " << BeancountString(Squeezed(TransactionTypeText(s_, first.TRNTYPE), ' '))
         << "\n";
    for (const TransactionLine& l : group) {
      Posting(p_.accounts[l.TRNACC].name, l.TRNAMT);
      out_ << "    narration: " << BeancountString(LineNarration(l)) << "\n";
    }
    const Money out_by = Sum(group);
    if (!out_by.IsZero()) Posting(kUnbalancedAccount, -out_by);
  }

 private:
  bool HasOpening(const Account& a) const {
    for (const auto& [opened, amount] : p_.opening) {
      if (opened == &a) return true;
    }
    return false;
  }

  void Posting(std::string_view account, Money amount) {
    out_ << "  " << account << "  " << ToString(amount) << " " << r_.commodity << "\n";
  }

  Session& s_;
  const JournalRange& r_;
  Plan& p_;
  std::ostream& out_;
};

int64_t WriteCsv(Session& s, GroupReader& reader, std::ostream& out) {
  Accounts accounts = ReadChart(s);
  CsvRows rows(out);
  std::vector<std::string> columns;
  for (std::string_view rest = kJournalCsvColumns; !rest.empty();) {
    const size_t comma = rest.find(',');
    columns.emplace_back(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  rows.Columns(columns);
  int64_t count = 0;
  reader.Scan([](const TransactionLine&) {},
              [&](const std::vector<TransactionLine>& group) {
                for (const TransactionLine& l : group) {
                  const auto found = accounts.find(l.TRNACC);
                  const std::string name =
                      found == accounts.end() ? std::string() : RowText(found->second.description);
                  const bool credit = l.TRNAMT.IsNegative();
                  rows.Row({RowDate(l.TRNDATE), std::to_string(l.TRNBATCHID),
                            Squeezed(TransactionTypeText(s, l.TRNTYPE), ' '),
                            SpreadsheetSafeText(RowText(l.TRNREF)), EXPACC(l.TRNACC),
                            SpreadsheetSafeText(name), SpreadsheetSafeText(RowText(l.TRNNARR1)),
                            SpreadsheetSafeText(RowText(l.TRNNARR2)),
                            credit ? std::string() : ToString(l.TRNAMT),
                            credit ? ToString(-l.TRNAMT) : std::string()});
                  ++count;
                }
              });
  return count;
}

}  // namespace

bool IsCommodityCode(std::string_view code) {
  if (code.empty() || code.size() > 24 || code.front() < 'A' || code.front() > 'Z') return false;
  for (char c : code) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view("'._-").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  const char last = code.back();
  return (last >= 'A' && last <= 'Z') || (last >= '0' && last <= '9');
}

std::string LedgerAccountName(std::string_view code, std::string_view description,
                              std::string_view type) {
  // Two blanks or a tab would end the name, ":" starts a sub-account, and
  // brackets, "@", "=", ";" and quotes mean something after it.
  const std::string text =
      Squeezed(Replaced(RowText(description), "\t:;()[]{}@=*!#|\"'", ' '), ' ');
  std::string name = std::string(RootOf(type)) + ":" + EXPACC(code);
  if (!text.empty()) name += " " + text;
  return name;
}

std::string BeancountAccountName(std::string_view code, std::string_view description,
                                 std::string_view type) {
  // A component is a capital or a digit, then letters, digits and dashes.
  std::string component = EXPACC(code) + "-" + std::string(description);
  for (char& c : component) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!keep) c = '-';
  }
  component = Squeezed(component, '-');
  if (!component.empty() && component.front() >= 'a' && component.front() <= 'z') {
    component.front() = static_cast<char>(component.front() - 'a' + 'A');
  }
  if (component.empty() || component.front() == '-') component.insert(0, "X");
  return std::string(RootOf(type)) + ":" + component;
}

std::string SpreadsheetSafeText(std::string text) {
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
    text.insert(0, "'");
  }
  return text;
}

int64_t WriteJournal(Session& s, JournalFormat format, const JournalRange& range,
                     std::ostream& out) {
  GroupReader reader(s, range);
  if (format == JournalFormat::kCsv) return WriteCsv(s, reader, out);
  Plan plan = MakePlan(s, format, reader);
  if (plan.lines == 0) return 0;
  // Every line lies on or after the start; without one, the first line's day.
  Date day = range.start;
  if (day.IsEmpty()) {
    reader.Scan([](const TransactionLine&) {},
                [&](const std::vector<TransactionLine>& group) {
                  if (day.IsEmpty() || group.front().TRNDATE < day) day = group.front().TRNDATE;
                });
  }
  auto write = [&](auto& writer) {
    writer.Opening(day);
    reader.Scan([](const TransactionLine&) {},
                [&](const std::vector<TransactionLine>& group) { writer.Transaction(group); });
  };
  if (format == JournalFormat::kLedger) {
    LedgerWriter w(s, range, plan, out);
    w.Head();
    write(w);
  } else {
    BeancountWriter w(s, range, plan, out);
    w.Head(day);
    write(w);
  }
  return plan.lines;
}

}  // namespace kav
