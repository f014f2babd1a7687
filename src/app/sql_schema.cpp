/*
 * Defines the mirror as SQL text and as functions that turn one ledger record into rows.
 * MirrorTables pairs a table's columns, keys and indexes with the ledger file it comes from and
 * the row function that fills it, and the texts for creating, constraining, indexing and dropping
 * tables are built from that one list. A row is a plain sequence of values, so a row function and
 * its column list agree by position alone and must be changed together. The views work on the
 * mirrored columns, and tables have to exist before them. The dialect decides how types, keys and
 * read-back values are written for PostgreSQL or SQLite.
 */
#include "app/sql_schema.h"

#include "ledger/account_code.h"
#include "ledger/bank_record.h"
#include "ledger/batch_record.h"
#include "ledger/chart_record.h"
#include "ledger/periods.h"
#include "ledger/reconciliation_item.h"
#include "shell/report_rows.h"

namespace kav {

namespace {

using F = FileNames;
using T = SqlType;

// Takes a std::string, so a literal becomes a string before it reaches the variant and cannot
// arrive there as a bare pointer.
SqlValue Text(std::string s) { return SqlValue(std::move(s)); }
// Widens narrower numbers, such as the uint32_t record number and the int period, to the variant's
// int64_t.
SqlValue Int(int64_t n) { return SqlValue(n); }
// NULL for an empty text.
SqlValue TextOrNull(std::string s) {
  // The row functions use this for columns declared without NOT NULL. A required text column takes
  // Text instead, where a blank field stays an empty string.
  if (s.empty()) return SqlValue();
  return SqlValue(std::move(s));
}

// The compact code as stored, without trailing blanks, in UTF-8.
std::string Code(std::string_view raw) {
  // Only trailing blanks go; leading ones stay, since they are part of the code. A field of
  // nothing but blanks finds no last character and gives an empty code.
  const size_t last = raw.find_last_not_of(' ');
  std::string code(raw.substr(0, last == std::string_view::npos ? 0 : last + 1));
  return SqlTableBytes::Utf8(code);
}

// A character field as a typed record holds it (code page 437, padded), as
// UTF-8 without its trailing blanks.
std::string Plain(std::string_view cp437) {
  // The set of characters is given with its length, 2, because the second one is a zero byte, at
  // which an ordinary C string would end. Padding of either kind, or of both mixed, is cut off.
  const size_t last = cp437.find_last_not_of(std::string_view(" \0", 2));
  return SqlTableBytes::Utf8(cp437.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

// The same without its leading blanks either.
std::string Trimmed(std::string_view cp437) {
  // Once Plain has run, an all-blank field is already empty, and erasing up to "not found" leaves
  // it empty. Erasing by byte is sound in UTF-8 because a blank is one byte and never part of a
  // longer character.
  std::string text = Plain(cp437);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// A chart record (ledger or budget chart): code, how the reports show it,
// its kind, heading and sub-heading, and the fields.
void ChartRows(const SqlTableBytes& t, uint32_t r, std::vector<SqlRow>& out) {
  const ChartRecord c = ChartRecord::Read(t.At(r));
  // The code stays in its stored, padded form for the calls that classify and format it; Code cuts
  // the blanks only when a value goes into the row.
  const std::string& raw = c.ACCNUMBER;
  // A record is an account unless one of the two tests below says otherwise. The views add up only
  // rows of kind 'account', so a heading or sub-heading taken for an account would enter the
  // totals.
  std::string kind = "account";
  std::string shown = EXPACC(raw);
  if (IFHED(raw)) {
    kind = "heading";
    shown = ACCHED(raw);
  } else if (IFSHED(raw)) {
    kind = "subheading";
    shown = ACCSHD(raw);
  }
  // Eleven values in the order of ChartColumns. The last is the amount, named "balance" in
  // accounts and "budget" in budget_accounts, which is how one function fills both tables.
  out.push_back({Int(r), Text(Code(raw)), Text(SqlTableBytes::Utf8(shown)), Text(kind),
                 Text(Code(HEDCOD(raw))), Text(Code(SHDCOD(raw))), Text(Plain(c.ACCDESCRIP)),
                 TextOrNull(Plain(c.ACCTYPE)), TextOrNull(Plain(c.ACCREPLVL)),
                 TextOrNull(Code(c.ACCBUDACC)), c.ACCBAL});
}

// The level goes in as Text, not TextOrNull, because it is the table's primary key and may not be
// NULL.
void LevelRows(const SqlTableBytes& t, uint32_t r, std::vector<SqlRow>& out) {
  out.push_back(
      {Int(r), Text(t.Text(r, t.Field("RPLID"))), Text(t.Text(r, t.Field("RPLDESCRIP")))});
}

// The account passes through the same Code as accounts.code, so both tables spell an account
// alike. The balance_sheet view relies on the cut too: it compares this column with a literal that
// has no trailing blanks.
void PeriodBalanceRows(const SqlTableBytes& t, uint32_t r, std::vector<SqlRow>& out) {
  out.push_back({Int(r), Text(Code(t.Raw(r, t.Field("ABLACC")))), Int(t.Int(r, t.Field("ABLPER"))),
                 t.Cents(r, t.Field("ABLV"))});
}

// The dates and flags go in as typed values. A batch without a posting date carries an empty date,
// which ReadBackText treats as NULL. The posted flag decides whether account_movements shows the
// batch's lines.
void BatchRows(const SqlTableBytes& t, uint32_t r, std::vector<SqlRow>& out) {
  const BatchRecord b = BatchRecord::Read(t.At(r));
  out.push_back({Int(r), Int(b.BATID), TextOrNull(Plain(b.BATTYPE)), b.BATDATE, b.BATDATEPST,
                 b.BATPOST, b.BATCLOSED});
}

// Fills both lines and open_lines, which share LineColumns. The line number is the record number
// r, since the record's own fields supply none here.
void LineRows(const SqlTableBytes& t, uint32_t r, std::vector<SqlRow>& out) {
  // Bank 0 stands for no bank and becomes NULL below. A NULL passes the foreign key to banks,
  // while a 0 would need a bank numbered 0.
  const int64_t bank = t.Int(r, t.Field("TRNBANK"));
  // Kept raw because it is used twice: trimmed by Code as the key that joins to accounts.code, and
  // formatted by EXPACC as the form the reports show.
  const std::string account = t.Raw(r, t.Field("TRNACC"));
  out.push_back({Int(r), TextOrNull(t.Text(r, t.Field("TRNLEDGER"))),
                 Int(t.Int(r, t.Field("TRNBATCHID"))), TextOrNull(t.Text(r, t.Field("TRNTYPE"))),
                 t.DateOf(r, t.Field("TRNDATE")), Text(t.Trimmed(r, t.Field("TRNREF"))),
                 bank == 0 ? SqlValue() : Int(bank), Text(t.Text(r, t.Field("TRNNARR1"))),
                 Text(t.Text(r, t.Field("TRNNARR2"))), Text(Code(account)),
                 Text(SqlTableBytes::Utf8(EXPACC(account))), t.Cents(r, t.Field("TRNAMT"))});
}

// The internal account goes through Code so that bank_reconciliation can join it to accounts.code.
// When it is blank it is NULL, joins to nothing, and that view shows a ledger balance of 0.
void BankRows(const SqlTableBytes& t, uint32_t r, std::vector<SqlRow>& out) {
  const BankRecord b = BankRecord::Read(t.At(r));
  out.push_back({Int(r), Int(b.BNKID), Text(Plain(b.BNKDESCRIP)), TextOrNull(Code(b.BNKACCINT)),
                 Text(Trimmed(b.BNKACCEXT)), Text(Trimmed(b.BNKSORT)), b.BNKUNPCHK, b.BNKUNPDEP});
}

void ChequeBookRows(const SqlTableBytes& t, uint32_t r, std::vector<SqlRow>& out) {
  const std::string map = t.Raw(r, t.Field("CHKMAP"));
  int64_t written = 0;
  // Counts the bytes that are exactly 'W'; a map of "WWxW" gives 3. The whole map is stored beside
  // the count.
  for (char c : map) written += c == 'W' ? 1 : 0;
  out.push_back({Int(r), Int(t.Int(r, t.Field("CHKBANK"))), Int(t.Int(r, t.Field("CHKFIRST"))),
                 Int(t.Int(r, t.Field("CHKLAST"))), Int(written), Text(SqlTableBytes::Utf8(map))});
}

// Shared by cheque_items, deposit_items and direct_debits, whose records have one layout here. The
// item number is the record number, so it is unique within one table but not across the three, and
// unpresented_items adds a kind to tell them apart.
void ItemRows(const SqlTableBytes& t, uint32_t r, std::vector<SqlRow>& out) {
  const ReconciliationItem item = ReconciliationItem::Read(t.At(r));
  out.push_back({Int(r), Int(item.BRFBANK), Text(Trimmed(item.BRFREF)), Text(Plain(item.BRFNARR)),
                 item.BRFDATE, item.BRFAMT, item.BRFPRESENT});
}

// The ledger's own system record (ledger 1) without its password: the
// calendar, with the last closed and the open period worked out.
void LedgerRows(const SqlTableBytes& t, uint32_t r, std::vector<SqlRow>& out) {
  // A system record with another id adds no row, so the mirror describes ledger 1 alone and the
  // constant 1 below is its id.
  if (t.Int(r, t.Field("SYSID")) != 1) return;
  // PeriodRows builds its calendar from the same four fields. The two must stay alike, or the
  // period numbers here would not match the rows of the periods table.
  const Calendar cal(
      t.DateOf(r, t.Field("SYSFIRSTPD")), static_cast<int>(t.Int(r, t.Field("SYSPERSIZE"))),
      t.Text(r, t.Field("SYSPERTYPE")), static_cast<int>(t.Int(r, t.Field("SYSMAXPER"))));
  const Date closed_to = t.DateOf(r, t.Field("SYSUPDATE"));
  const Date open_end = t.DateOf(r, t.Field("SYSLPDATE"));
  // The closed period's number is worked out from the closing date and stored, because
  // balance_sheet joins it to period_balances.period to find the appropriation. If no balance
  // exists for that period, the view shows 0.
  out.push_back({Int(1), Text(t.Text(r, t.Field("SYSTITLE"))), Int(cal.MAXPERIODS), cal.FIRSTDATE,
                 Int(cal.PERSIZE), TextOrNull(cal.PERTYPE), closed_to, Int(WHATPER(cal, closed_to)),
                 Int(WHATPER(cal, open_end)), open_end, Int(t.Int(r, t.Field("SYSUNPOST"))),
                 t.Cents(r, t.Field("SYSBUDGET")), Int(t.Int(r, t.Field("SYSLBATID")))});
}

// Turns one system record into many rows, one for each period, where the other row functions give
// at most one. The rows are keyed by period number, so they carry no record number.
void PeriodRows(const SqlTableBytes& t, uint32_t r, std::vector<SqlRow>& out) {
  if (t.Int(r, t.Field("SYSID")) != 1) return;
  const Calendar cal(
      t.DateOf(r, t.Field("SYSFIRSTPD")), static_cast<int>(t.Int(r, t.Field("SYSPERSIZE"))),
      t.Text(r, t.Field("SYSPERTYPE")), static_cast<int>(t.Int(r, t.Field("SYSMAXPER"))));
  // Without a first day the periods have no dates to start from, and both date columns are NOT
  // NULL, so the table stays empty.
  if (cal.FIRSTDATE.IsEmpty()) return;
  const Date closed_to = t.DateOf(r, t.Field("SYSUPDATE"));
  const Date open_end = t.DateOf(r, t.Field("SYSLPDATE"));
  // Bounded by the ledger's own number of periods and by MAXPER, whichever is smaller. A ledger
  // with 0 periods gives no rows.
  for (int p = 1; p <= cal.MAXPERIODS && p <= MAXPER; ++p) {
    const Date ends = PEREND(cal, p);
    std::string state = "future";
    // The closed test comes first, so a period that ends on both dates counts as closed, and an
    // empty closing date closes nothing. With periods ending at month ends, books closed to 28
    // February and the open period ending 31 March, periods 1 and 2 are closed, 3 is open and 4
    // onwards are future.
    if (!closed_to.IsEmpty() && ends <= closed_to) {
      state = "closed";
    } else if (ends == open_end) {
      state = "open";
    }
    out.push_back({Int(p), PERBEGIN(cal, p), ends, Text(state)});
  }
}

// Only the name of the amount column differs between the two charts. The callers pass string
// literals, which outlive the static table list that the columns are kept in.
std::vector<SqlColumn> ChartColumns(std::string_view amount) {
  return {
      {"kav_row", T::kInt, true},      {"code", T::kCode, true},    {"shown", T::kText, true},
      {"kind", T::kText, true},        {"heading", T::kCode, true}, {"subheading", T::kCode, true},
      {"description", T::kText, true}, {"type", T::kText},          {"level", T::kText},
      {"budget_account", T::kCode},    {amount, T::kMoney, true}};
}

// The bank, date, type and ledger code may be NULL, matching the values LineRows can leave out.
// The order is that of the values in LineRows.
std::vector<SqlColumn> LineColumns() {
  return {{"line_no", T::kInt, true},
          {"ledger_code", T::kText},
          {"batch", T::kInt, true},
          {"type", T::kText},
          {"date", T::kDate},
          {"ref", T::kText, true},
          {"bank", T::kInt},
          {"narration1", T::kText, true},
          {"narration2", T::kText, true},
          {"account", T::kCode, true},
          {"shown", T::kText, true},
          {"amount", T::kMoney, true}};
}

// The order is that of the values in ItemRows. The presented flag is required because
// unpresented_items selects on NOT presented, and a NULL there would drop the item from the view.
std::vector<SqlColumn> ItemColumns() {
  return {{"item_no", T::kInt, true},    {"bank", T::kInt, true}, {"ref", T::kText, true},
          {"narration", T::kText, true}, {"date", T::kDate},      {"amount", T::kMoney, true},
          {"presented", T::kBool, true}};
}

// Money is exact in both dialects: PostgreSQL holds a decimal with two places, SQLite whole cents,
// so 12.34 is stored there as 1234 and sums in the views are in cents too. Codes get the "C"
// collation in PostgreSQL so that they sort by byte whatever the database's locale, as SQLite's
// default comparison does; the views order by code and depend on it.
std::string TypeText(SqlType type, SqlDialect d) {
  const bool pg = d == SqlDialect::kPostgres;
  switch (type) {
    case T::kInt:
      return pg ? "BIGINT" : "INTEGER";
    case T::kText:
      return "TEXT";
    case T::kCode:
      return pg ? "TEXT COLLATE \"C\"" : "TEXT";
    case T::kMoney:
      return pg ? "NUMERIC(15,2)" : "INTEGER";
    case T::kDate:
      return "DATE";
    case T::kBool:
      return pg ? "BOOLEAN" : "INTEGER";
  }
  // Reached only by a type the switch does not list.
  return "TEXT";
}

}  // namespace

// Built once, on first use, and kept to the end of the program, so a reference to it stays valid.
// Order matters: banks stands before the tables whose foreign keys name it, and DropTexts walks
// the list backwards. The file is a pointer to a member of FileNames, so the list is not tied to
// one ledger's names. The keys are deferred, so a line may be written before its bank within a
// transaction and is checked at commit. An index text repeats its table's name and must be changed
// with it.
const std::vector<MirrorTable>& MirrorTables() {
  static const std::vector<MirrorTable> tables = {
      {"ledger",
       &F::SYSFILE,
       {{"ledger_id", T::kInt, true},
        {"title", T::kText, true},
        {"periods", T::kInt, true},
        {"first_day", T::kDate},
        {"period_size", T::kInt, true},
        {"period_type", T::kText},
        {"closed_to", T::kDate},
        {"closed_period", T::kInt, true},
        {"open_period", T::kInt, true},
        {"open_period_end", T::kDate},
        {"unposted_batches", T::kInt, true},
        {"budget_total", T::kMoney, true},
        {"last_batch", T::kInt, true}},
       "ledger_id",
       "",
       {},
       {},
       false,
       LedgerRows},
      {"periods",
       &F::SYSFILE,
       {{"period", T::kInt, true},
        {"starts", T::kDate, true},
        {"ends", T::kDate, true},
        {"state", T::kText, true}},
       "period",
       "",
       {},
       {},
       false,
       PeriodRows},
      {"reporting_levels",
       &F::RPLFILE,
       {{"kav_row", T::kInt, true}, {"level", T::kText, true}, {"description", T::kText, true}},
       "level",
       "kav_row",
       {},
       {"reporting_levels_by_row ON reporting_levels (kav_row)"},
       false,
       LevelRows},
      {"accounts",
       &F::ACCFILE,
       ChartColumns("balance"),
       "code",
       "kav_row",
       {},
       {"accounts_by_row ON accounts (kav_row)", "accounts_by_type ON accounts (type, code)"},
       true,
       ChartRows},
      {"budget_accounts",
       &F::BUDFILE,
       ChartColumns("budget"),
       "code",
       "kav_row",
       {},
       {"budget_accounts_by_row ON budget_accounts (kav_row)"},
       true,
       ChartRows},
      {"period_balances",
       &F::ABLFILE,
       {{"kav_row", T::kInt, true},
        {"account", T::kCode, true},
        {"period", T::kInt, true},
        {"balance", T::kMoney, true}},
       "account, period",
       "kav_row",
       {},
       {"period_balances_by_row ON period_balances (kav_row)",
        "period_balances_by_period ON period_balances (period, account)"},
       false,
       PeriodBalanceRows},
      {"batches",
       &F::BATFILE,
       {{"kav_row", T::kInt, true},
        {"batch", T::kInt, true},
        {"type", T::kText},
        {"batch_date", T::kDate},
        {"posted_on", T::kDate},
        {"posted", T::kBool, true},
        {"closed", T::kBool, true}},
       "batch",
       "kav_row",
       {},
       {"batches_by_row ON batches (kav_row)"},
       true,
       BatchRows},
      {"banks",
       &F::BNKFILE,
       {{"kav_row", T::kInt, true},
        {"bank", T::kInt, true},
        {"description", T::kText, true},
        {"account", T::kCode},
        {"bank_account", T::kText, true},
        {"sort_code", T::kText, true},
        {"unpresented_cheques", T::kMoney, true},
        {"unpresented_deposits", T::kMoney, true}},
       "bank",
       "kav_row",
       {},
       {"banks_by_row ON banks (kav_row)"},
       true,
       BankRows},
      // A bank that any line names cannot be deleted, so every bank line
      // and every reconciliation item it posted has its bank.
      {"lines",
       &F::TRNFILE,
       LineColumns(),
       "line_no",
       "line_no",
       {"FOREIGN KEY (bank) REFERENCES banks (bank) DEFERRABLE INITIALLY DEFERRED"},
       {"lines_by_account_date ON lines (account, date)", "lines_by_batch ON lines (batch)"},
       false,
       LineRows},
      {"open_lines",
       &F::ATNFILE,
       LineColumns(),
       "line_no",
       "line_no",
       {"FOREIGN KEY (bank) REFERENCES banks (bank) DEFERRABLE INITIALLY DEFERRED"},
       {"open_lines_by_batch ON open_lines (batch)"},
       false,
       LineRows},
      {"cheque_books",
       &F::CHKFILE,
       {{"book_no", T::kInt, true},
        {"bank", T::kInt, true},
        {"first_cheque", T::kInt, true},
        {"last_cheque", T::kInt, true},
        {"written", T::kInt, true},
        {"usage_map", T::kText, true}},
       "book_no",
       "book_no",
       {},
       {},
       false,
       ChequeBookRows},
      {"cheque_items",
       &F::BRCFILE,
       ItemColumns(),
       "item_no",
       "item_no",
       {"FOREIGN KEY (bank) REFERENCES banks (bank) DEFERRABLE INITIALLY DEFERRED"},
       {"cheque_items_by_bank ON cheque_items (bank, presented)"},
       true,
       ItemRows},
      {"deposit_items",
       &F::BRDFILE,
       ItemColumns(),
       "item_no",
       "item_no",
       {"FOREIGN KEY (bank) REFERENCES banks (bank) DEFERRABLE INITIALLY DEFERRED"},
       {"deposit_items_by_bank ON deposit_items (bank, presented)"},
       true,
       ItemRows},
      // Written by the payroll module, whose banks this system does not
      // vouch for: no foreign key.
      {"direct_debits",
       &F::BRBFILE,
       ItemColumns(),
       "item_no",
       "item_no",
       {},
       {"direct_debits_by_bank ON direct_debits (bank, presented)"},
       true,
       ItemRows},
  };
  return tables;
}

// Gives each ledger file once, in the order of its first use in MirrorTables. The ledger and
// periods tables both come from SYSFILE, so 14 tables yield 13 files.
std::vector<std::string FileNames::*> MirroredFiles() {
  std::vector<std::string FileNames::*> files;
  for (const MirrorTable& t : MirrorTables()) {
    bool seen = false;
    // A plain search, since pointers to members can be compared for equality but have no order for
    // a sorted set.
    for (auto f : files) seen = seen || f == t.file;
    if (!seen) files.push_back(t.file);
  }
  return files;
}

// For periods in SQLite this gives "CREATE TABLE periods (period INTEGER NOT NULL, starts DATE NOT
// NULL, ends DATE NOT NULL, state TEXT NOT NULL, PRIMARY KEY (period))".
std::string CreateTableText(const MirrorTable& t, SqlDialect dialect) {
  std::string sql = "CREATE TABLE " + std::string(t.name) + " (";
  for (size_t i = 0; i < t.columns.size(); ++i) {
    const SqlColumn& c = t.columns[i];
    sql += (i > 0 ? ", " : "") + std::string(c.name) + " " + TypeText(c.type, dialect);
    // Key columns need this as well: SQLite accepts NULL in a primary key that is not a single
    // INTEGER column, such as accounts.code, unless the column forbids it.
    if (c.not_null) sql += " NOT NULL";
  }
  // A clause of its own rather than a mark on a column, because a key may span several columns, as
  // "account, period" does in period_balances.
  sql += ", PRIMARY KEY (" + std::string(t.primary_key) + ")";
  // PostgreSQL checks the keys once over the loaded rows (AddConstraintTexts);
  // SQLite can only take them here.
  if (dialect == SqlDialect::kSqlite) {
    for (std::string_view c : t.constraints) sql += ", " + std::string(c);
  }
  return sql + ")";
}

// The counterpart of CreateTableText: a constraint is written by one of the two for a given
// dialect, never by both. These texts are meant to run after the rows are loaded, and the list is
// empty for SQLite, which cannot add a foreign key to an existing table.
std::vector<std::string> AddConstraintTexts(const MirrorTable& t, SqlDialect dialect) {
  std::vector<std::string> out;
  if (dialect == SqlDialect::kSqlite) return out;
  for (std::string_view c : t.constraints) {
    out.push_back("ALTER TABLE " + std::string(t.name) + " ADD " + std::string(c));
  }
  return out;
}

// The stored text already holds the index name, table and columns, so "lines_by_batch ON lines
// (batch)" only needs its verb. Both dialects accept the result.
std::vector<std::string> CreateIndexTexts(const MirrorTable& t) {
  std::vector<std::string> out;
  for (std::string_view index : t.indexes) out.push_back("CREATE INDEX " + std::string(index));
  return out;
}

// One text serves both dialects, so the dialect is not used. Order counts: bank_reconciliation
// reads unpresented_items and must follow it. The number "part" places rows: in profit_and_loss,
// revenue is 10 with its total at 11, expenses 20 and 21, gross profit 25, overheads 30 and 31,
// net profit 35. In account_movements, an account with balance 100 and posted lines of 30 and 50
// starts from 100 - 80 = 20 and runs to 50, then 100.
std::vector<std::string> CreateViewTexts(SqlDialect) {
  // Every figure as the reports compute it: balances as signed sums, debits
  // positive, credits negative; the profit lines as signed sums too (a
  // profit is negative, as end of period stores it).
  return {
      // The chart in account order: headings and sub-headings as captions,
      // each account's balance in the debit column (zero included) or, when
      // negative, negated in the credit column; the column totals last.
      "CREATE VIEW trial_balance AS "
      "SELECT code, account, kind, description, debit, credit FROM ("
      " SELECT code, shown AS account, kind, description,"
      "  CASE WHEN kind = 'account' AND balance >= 0 THEN balance END AS debit,"
      "  CASE WHEN kind = 'account' AND balance < 0 THEN -balance END AS credit,"
      "  0 AS part"
      " FROM accounts"
      " UNION ALL"
      " SELECT NULL, NULL, 'totals', 'TOTALS',"
      "  COALESCE(SUM(CASE WHEN balance >= 0 THEN balance ELSE 0 END), 0),"
      "  COALESCE(SUM(CASE WHEN balance < 0 THEN -balance ELSE 0 END), 0), 1"
      " FROM accounts WHERE kind = 'account'"
      ") tb ORDER BY part, code",

      // Revenue, expenses and overheads: the detail accounts of types R, E
      // and O with their section totals, then gross and net profit.
      "CREATE VIEW profit_and_loss AS "
      "SELECT line, section, code, account, description, amount FROM ("
      " SELECT 'account' AS line, s.section, a.code, a.shown AS account, a.description,"
      "  a.balance AS amount, s.seq * 10 AS part"
      " FROM accounts a JOIN (SELECT 'REVENUE' AS section, 'R' AS type, 1 AS seq"
      "  UNION ALL SELECT 'EXPENSES', 'E', 2 UNION ALL SELECT 'OVERHEADS', 'O', 3) s"
      "  ON a.type = s.type WHERE a.kind = 'account'"
      " UNION ALL"
      " SELECT 'section-total', s.section, NULL, NULL, s.section || ' Total', SUM(a.balance),"
      "  s.seq * 10 + 1"
      " FROM accounts a JOIN (SELECT 'REVENUE' AS section, 'R' AS type, 1 AS seq"
      "  UNION ALL SELECT 'EXPENSES', 'E', 2 UNION ALL SELECT 'OVERHEADS', 'O', 3) s"
      "  ON a.type = s.type WHERE a.kind = 'account' GROUP BY s.section, s.seq"
      " UNION ALL"
      " SELECT 'result', NULL, NULL, NULL, 'Gross Profit', COALESCE(SUM(balance), 0), 25"
      " FROM accounts WHERE kind = 'account' AND type IN ('R', 'E')"
      " UNION ALL"
      " SELECT 'result', NULL, NULL, NULL, 'Net Profit', COALESCE(SUM(balance), 0), 35"
      " FROM accounts WHERE kind = 'account' AND type IN ('R', 'E', 'O')"
      ") pl ORDER BY part, code",

      // Assets and liabilities with their totals, the profit and loss
      // appropriation of the last closed period (0 before the first close),
      // and the grand total.
      "CREATE VIEW balance_sheet AS "
      "SELECT line, section, code, account, description, amount FROM ("
      " SELECT 'account' AS line, s.section, a.code, a.shown AS account, a.description,"
      "  a.balance AS amount, s.seq * 10 AS part"
      " FROM accounts a JOIN (SELECT 'ASSETS' AS section, 'A' AS type, 1 AS seq"
      "  UNION ALL SELECT 'LIABILITIES', 'L', 2) s"
      "  ON a.type = s.type WHERE a.kind = 'account'"
      " UNION ALL"
      " SELECT 'section-total', s.section, NULL, NULL, s.section || ' Total', SUM(a.balance),"
      "  s.seq * 10 + 1"
      " FROM accounts a JOIN (SELECT 'ASSETS' AS section, 'A' AS type, 1 AS seq"
      "  UNION ALL SELECT 'LIABILITIES', 'L', 2) s"
      "  ON a.type = s.type WHERE a.kind = 'account' GROUP BY s.section, s.seq"
      " UNION ALL"
      " SELECT 'result', NULL, NULL, NULL, 'P&L Appn', COALESCE((SELECT pb.balance"
      "  FROM period_balances pb JOIN ledger l ON pb.period = l.closed_period"
      "  WHERE pb.account = '----P&LA'), 0), 30"
      " UNION ALL"
      " SELECT 'result', NULL, NULL, NULL, 'Grand Total', COALESCE((SELECT pb.balance"
      "  FROM period_balances pb JOIN ledger l ON pb.period = l.closed_period"
      "  WHERE pb.account = '----P&LA'), 0) + COALESCE((SELECT SUM(balance) FROM accounts"
      "  WHERE kind = 'account' AND type IN ('A', 'L')), 0), 31"
      ") bs ORDER BY part, code",

      // Every posted line (a line of a batch not yet posted is left out, as
      // the detail transactions report leaves it out) with the account's
      // balance after it: the lines in date order, from the balance the
      // account had before its first line, so that the last line's running
      // balance is the account's balance. The lines carry the account as
      // shown beside its code, and the windows are partitioned by both (one
      // partition all the same), so that SQLite takes a condition on
      // either into the view and computes only that account's lines.
      "CREATE VIEW account_movements AS "
      "SELECT p.account, p.shown, a.description AS account_description, p.date, p.line_no,"
      " p.batch, p.type, p.ref, p.bank, p.narration1, p.narration2, p.amount,"
      " COALESCE(a.balance, 0) - SUM(p.amount) OVER (PARTITION BY p.account, p.shown)"
      "  + SUM(p.amount) OVER (PARTITION BY p.account, p.shown ORDER BY p.date, p.line_no"
      "  ROWS UNBOUNDED PRECEDING) AS running_balance "
      "FROM (SELECT * FROM lines l WHERE NOT EXISTS (SELECT 1 FROM batches b"
      "  WHERE b.batch = l.batch AND NOT b.posted)) p"
      " LEFT JOIN accounts a ON a.code = p.account",

      // The items not yet presented at the bank, of each bank: deposits,
      // cheques, and the payroll's direct debits.
      "CREATE VIEW unpresented_items AS "
      "SELECT i.bank, b.description AS bank_description, 'deposit' AS kind, i.item_no, i.date,"
      " i.ref, i.narration, i.amount FROM deposit_items i LEFT JOIN banks b ON b.bank = i.bank"
      " WHERE NOT i.presented "
      "UNION ALL "
      "SELECT i.bank, b.description, 'cheque', i.item_no, i.date, i.ref, i.narration, i.amount"
      " FROM cheque_items i LEFT JOIN banks b ON b.bank = i.bank WHERE NOT i.presented "
      "UNION ALL "
      "SELECT i.bank, b.description, 'direct debit', i.item_no, i.date, i.ref, i.narration,"
      " i.amount FROM direct_debits i LEFT JOIN banks b ON b.bank = i.bank"
      " WHERE NOT i.presented",

      // Per bank: the ledger balance of its account, the totals of its
      // unpresented items, and the balance the bank statement should show
      // once they are taken out.
      "CREATE VIEW bank_reconciliation AS "
      "SELECT b.bank, b.description, b.account, COALESCE(a.balance, 0) AS ledger_balance,"
      " COALESCE((SELECT SUM(amount) FROM deposit_items i WHERE i.bank = b.bank"
      "  AND NOT i.presented), 0) AS unpresented_deposits,"
      " COALESCE((SELECT SUM(amount) FROM cheque_items i WHERE i.bank = b.bank"
      "  AND NOT i.presented), 0) AS unpresented_cheques,"
      " COALESCE((SELECT SUM(amount) FROM direct_debits i WHERE i.bank = b.bank"
      "  AND NOT i.presented), 0) AS unpresented_direct_debits,"
      " COALESCE(a.balance, 0) - COALESCE((SELECT SUM(amount) FROM unpresented_items u"
      "  WHERE u.bank = b.bank), 0) AS adjusted_balance "
      "FROM banks b LEFT JOIN accounts a ON a.code = b.account",
  };
}

// These two tables hold the mirror's own record of its runs and are not in MirrorTables, so
// DropTexts names them separately. The check on id allows kav_mirror a single row, while
// kav_mirror_tables has one row for each ledger table, keyed by its name. The time is TEXT in
// SQLite, which has no timestamp type.
std::vector<std::string> CreateMirrorStateTexts(SqlDialect dialect) {
  const bool pg = dialect == SqlDialect::kPostgres;
  const std::string when = pg ? "TIMESTAMP WITH TIME ZONE" : "TEXT";
  return {
      "CREATE TABLE kav_mirror (id INTEGER PRIMARY KEY CHECK (id = 1), magic TEXT NOT NULL,"
      " schema_version INTEGER NOT NULL, ledger_dir TEXT, mirrored_at " +
          when + ", state TEXT, state_description TEXT, runs BIGINT NOT NULL)",
      "CREATE TABLE kav_mirror_tables (ledger_table TEXT PRIMARY KEY, size BIGINT,"
      " mtime_ns BIGINT, layout_hash TEXT, records_hash TEXT, records BIGINT,"
      " chunk_hashes TEXT, copied_at " +
          when + ", rows_copied BIGINT, rows_removed BIGINT)",
  };
}

// The order follows the dependencies: views before the tables they read, since PostgreSQL refuses
// to drop a table that a view still uses. IF EXISTS lets the list run on a database that holds
// only some of these.
std::vector<std::string> DropTexts() {
  std::vector<std::string> out;
  // Kept by hand in the reverse order of CreateViewTexts, so bank_reconciliation goes before
  // unpresented_items, which it reads. A view added there needs its name here, or it would block
  // the dropping of its tables.
  for (std::string_view view : {"bank_reconciliation", "unpresented_items", "account_movements",
                                "balance_sheet", "profit_and_loss", "trial_balance"}) {
    out.push_back("DROP VIEW IF EXISTS " + std::string(view));
  }
  const std::vector<MirrorTable>& tables = MirrorTables();
  // Backwards, so that tables with a foreign key to banks are gone before banks itself.
  for (auto t = tables.rbegin(); t != tables.rend(); ++t) {
    out.push_back("DROP TABLE IF EXISTS " + std::string(t->name));
  }
  out.push_back("DROP TABLE IF EXISTS kav_mirror_tables");
  out.push_back("DROP TABLE IF EXISTS kav_mirror");
  return out;
}

// Gives a value as the text a query would return for it, so that a row made from the ledger can be
// compared with one read from the database. No value means NULL, which stays distinct from an
// empty text.
std::optional<std::string> ReadBackText(const SqlValue& v, SqlDialect dialect) {
  const bool pg = dialect == SqlDialect::kPostgres;
  // A local struct cannot use the function's variables, so the dialect is passed in as a member.
  struct Back {
    bool pg;
    std::optional<std::string> operator()(std::monostate) const { return std::nullopt; }
    std::optional<std::string> operator()(int64_t n) const { return std::to_string(n); }
    std::optional<std::string> operator()(const std::string& t) const { return t; }
    // Follows TypeText: decimal text for PostgreSQL's NUMERIC, whole cents for SQLite, where 12.34
    // reads back as "1234".
    std::optional<std::string> operator()(Money m) const {
      return pg ? ToString(m) : std::to_string(m.cents());
    }
    std::optional<std::string> operator()(Date d) const {
      // An empty date has no day to write and counts as NULL, so a date column that can receive
      // one must not be NOT NULL.
      if (d.IsEmpty()) return std::nullopt;
      return RowDate(d);
    }
    std::optional<std::string> operator()(bool b) const {
      // PostgreSQL returns a boolean as "t" or "f" in text form; SQLite keeps it in an INTEGER
      // column as 1 or 0.
      return pg ? (b ? "t" : "f") : (b ? "1" : "0");
    }
  };
  return std::visit(Back{pg}, v);
}

}  // namespace kav
