// A new ledger is made in two stages, so that the ledger exists only whole:
//
//  1. The dialogue and the tables: the answers are kept in memory while every
//     ledger table is created from its template (CreateLedgerTables). A
//     table left by an abandoned run is simply replaced by the next one.
//  2. The commit: the import and the system record are written in one
//     Transaction (NewLedger::Commit). The record is what makes the ledger
//     exist, so a run that stops before it, or fails inside it, leaves the
//     directory without a ledger and the next start asks again.
#include "app/new_ledger.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ledger/chart_record.h"
#include "ledger/layouts.h"
#include "ledger/ledger_tables.h"
#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "platform/storage/transaction.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/password_hash.h"
#include "shell/prompts.h"
#include "shell/screen_rows.h"
#include "shell/session_date.h"
#include "ledger/audit_trail.h"

namespace kav {
namespace {

constexpr int kMaxNotesShown = 5;  // rows 13 to 17, the rest counted on row 18

// The width of a field of a delivered table.
int WidthOf(std::string_view table, std::string_view field) {
  for (const FieldDef& f : LayoutOf(table).fields) {
    if (f.name == field) return f.width;
  }
  return 0;
}

// Shows a value at (row, col) in the information colour.
void ShowInfo(Session& s, int row, int col, std::string_view text) {
  s.screen.SetColour(s.INFO);
  s.screen.Say(row, col, text);
  s.screen.SetColour(s.NORMAL);
}

// The same day `months_back` months earlier; a day the month lacks becomes
// its last day (the 31st one month after 31 March is 28 or 29 February).
Date MonthsBack(Date d, int months_back) {
  int month = d.Month() - months_back;
  int year = d.Year();
  while (month < 1) {
    month += 12;
    --year;
  }
  const int day = std::min(d.Day(), DaysInMonth(year, month));
  return Date::FromYmd(year, month, day);
}

// A one-character answer at (row, col), accepted only when `valid` holds;
// Esc leaves it as it was.
void ReadAnswer(Session& s, int row, int col, std::string& answer,
                std::function<bool(const std::string&)> valid) {
  Form form = NewForm(s);
  form.Get(row, col, answer, "!").Valid([&answer, &valid] { return valid(answer); });
  form.Read();
  ShowInfo(s, row, col, answer);
}

// Asks with `read` until `answered` holds. For the questions a ledger cannot
// do without (the manager password, the calendar): Esc does not skip them.
void AskUntilAnswered(const std::function<void()>& read, const std::function<bool()>& answered) {
  do {
    read();
  } while (!answered());
}

// Shows why the dialogue ends without a ledger and keeps it on the message
// line until a key is pressed: the start-up clears the screen right after.
void ShowWhyNoLedger(Session& s, std::string_view why) {
  ERRLST(s, why);
  s.keyboard.Inkey(true);
}

// The private state of the dialogue.
struct NewLedger {
  NewLedger(Session& session, const std::filesystem::path& root)
      : s(session), interface_root(root) {}

  Session& s;
  DataDir interface_root;
  const std::string SCNTITLE = "NEW LEDGER";
  bool import = false;             // the user asked for the import and its header exists
  SystemRecord rec;                // written at the commit
  std::vector<std::string> notes;  // import lines skipped and files missing

  // "\ZEPH\" + name as the messages spell it, and the file it is.
  static std::string Shown(std::string_view name) { return "\\ZEPH\\" + std::string(name); }
  std::filesystem::path InterfaceFile(std::string_view name) const {
    return interface_root.Resolve("ZEPH\\" + std::string(name));
  }
  bool InterfaceExists(std::string_view name) const {
    return interface_root.Exists("ZEPH\\" + std::string(name));
  }

  std::string HeaderName() const { return "NAM" + s.files.BUDFILE.substr(3, 3) + ".PXB"; }

  void Run();
  void ReadManagerPassword();
  bool TitleFromHeader();
  void ReadTitle();
  // Appends a text file to `table` with deleted records shown, as the import
  // asks; notes the lines skipped. False when the file does not exist.
  bool AppendText(Table& table, std::string_view file);
  void Import();
  void Commit();
  void ShowNotes();
};

void NewLedger::Run() {
  s.SCNID = "PN";
  MENUT(s, SCNTITLE);
  const bool wanted = GETYN(s, "Copy Budget from Ascii gate");
  ClearBoxRow(s, kQuitRow);
  if (wanted) {
    if (!InterfaceExists(HeaderName())) {
      ShowWhyNoLedger(s, "Zentrapol interface does not exist");
      return;
    }
    import = true;
  }

  rec.SYSID = s.PROJID;
  ReadManagerPassword();
  if (!import || !TitleFromHeader()) ReadTitle();
  s.TITLE = TrimRight(rec.SYSTITLE);

  s.SCNID = "PNC";
  MENUT(s, SCNTITLE + ":  CREATING DATABASE");
  s.screen.Say(10, 35, "Please wait..");
  CreateLedgerTables(s.dir, s.files, s.COUNTRY);

  BPERFILE(s);
  rec.SYSMAXPER = s.cal.MAXPERIODS;
  rec.SYSLPDATE = PEREND(s.cal, 1);
  rec.SYSUPDATE = s.cal.FIRSTDATE - 1;
  rec.SYSFIRSTPD = s.cal.FIRSTDATE;
  rec.SYSPERSIZE = s.cal.PERSIZE;
  rec.SYSPERTYPE = s.cal.PERTYPE;

  Commit();
}

void NewLedger::ReadManagerPassword() {
  const std::string prompt = "Please enter the new Managers password ";
  s.screen.Say(8, 2, prompt);
  std::string pw(kPasswordLength, ' ');
  // Not echoed, and only a non-blank password ends the step.
  AskUntilAnswered(
      [&] {
        Form form = NewForm(s);
        form.Get(8, 43, pw, "!!!!!!!!").Masked(' ');
        form.Read();
      },
      [&] { return !IsBlankPassword(pw); });
  rec.SYSMANPW = ENCRIPT(pw);
  WipePassword(pw);
}

bool NewLedger::TitleFromHeader() {
  Table nam = Table::Open(s.dir, kNameStagingTable);
  nam.Zap();
  AppendText(nam, HeaderName());
  nam.GoBottom();
  const bool found = !nam.Eof();
  if (found) {
    rec.SYSTITLE = nam.Str("SYSTITLE");
    rec.SYSBUDGET = nam.Cents("SYSBUDGET");
  } else {
    notes.push_back(Shown(HeaderName()) + " holds no project: title asked for");
  }
  nam.Zap();
  return found;
}

void NewLedger::ReadTitle() {
  s.screen.Say(10, 3, "Enter new Ledger Title ");
  std::string title = rec.SYSTITLE;
  title.resize(static_cast<size_t>(WidthOf(kSystemTable, "SYSTITLE")), ' ');
  Form form = NewForm(s);
  form.Get(10, 27, title);
  form.Read();
  rec.SYSTITLE = title;
}

bool NewLedger::AppendText(Table& table, std::string_view file) {
  if (!InterfaceExists(file)) return false;
  table.ShowDeleted(true);
  ImportReport report;
  try {
    report = table.AppendFromText(InterfaceFile(file));
  } catch (...) {
    table.ShowDeleted(false);
    throw;
  }
  table.ShowDeleted(false);
  for (const ImportProblem& p : report.problems) {
    const std::string where = p.line > 0 ? " line " + std::to_string(p.line) : "";
    notes.push_back(Shown(file) + where + ": " + p.reason);
  }
  return true;
}

void NewLedger::Import() {
  s.SCNID = "PNF";
  MENUT(s, SCNTITLE + ":  APPENDING FROM ASCII FILE");
  s.screen.Say(10, 35, "Please wait..");
  s.screen.Say(11, 30, "Appending Report Levels");
  const std::string levels_file = s.files.RPLFILE + ".pxb";
  {
    Table rpl = Table::Open(s.dir, s.files.RPLFILE);
    rpl.Zap();
    if (!AppendText(rpl, levels_file)) {
      notes.push_back(Shown(levels_file) + " not found: no reporting levels imported");
    }
  }

  s.screen.Say(11, 30, "Appending Budgets      ");
  const std::string budget_file = s.files.BUDFILE + ".pxb";
  Table staging = Table::Open(s.dir, kBudgetStagingTable);
  staging.Zap();
  if (!AppendText(staging, budget_file)) {
    notes.push_back(Shown(budget_file) + " not found: no budget or accounts imported");
  }

  // Exported heading rows ("2000" and blanks) become heading codes; the
  // budget total is theirs, the headings carrying the whole budget.
  Money total;
  for (staging.GoTop(); !staging.Eof(); staging.Skip()) {
    // The staging table holds a part of the chart's fields, by their names.
    const std::string acc = staging.Str(ChartRecord::kNumberField);
    if (IsBlank(acc)) continue;  // dropped below
    if (acc[4] == ' ' && acc[5] == ' ') {
      staging.SetStr(ChartRecord::kNumberField, acc.substr(0, 4) + "00  ");
      total = total + staging.Cents(ChartRecord::kBalanceField);
    }
  }
  rec.SYSBUDGET = total;

  {
    Table bud = Table::Open(s.dir, s.files.BUDFILE, {s.files.BUDFILE});
    bud.AppendFrom(staging);
    bud.IndexOn(ChartRecord::kNumberKey, s.files.BUDFILE);
    // Of several rows with one number only the first in key order stays; a
    // row without a number equals the blank start and goes too.
    std::vector<uint32_t> duplicates;
    std::string previous(8, ' ');
    for (bud.GoTop(); !bud.Eof(); bud.Skip()) {
      const std::string acc = ChartRecord::Read(bud).ACCNUMBER;
      if (acc == previous) duplicates.push_back(bud.RecNo());
      previous = acc;
    }
    for (uint32_t recno : duplicates) {
      bud.Goto(recno);
      bud.Delete();
    }
    bud.Pack();
    for (bud.GoTop(); !bud.Eof(); bud.Skip()) {
      ChartRecord heading = ChartRecord::Read(bud);
      heading.ACCTYPE = "E";
      heading.WriteTo(bud);
    }

    s.screen.Say(11, 30, "Creating Accounts");
    Table acc = Table::Open(s.dir, s.files.ACCFILE, {s.files.ACCFILE});
    acc.Zap();
    acc.AppendFrom(bud);
    for (acc.GoTop(); !acc.Eof(); acc.Skip()) {
      ChartRecord account = ChartRecord::Read(acc);
      account.ACCBUDACC = account.ACCNUMBER;
      account.WriteTo(acc);
      // Stored even where it reads as zero already: a balance the import
      // left blank becomes 0.00, as every balance of a new chart is.
      acc.SetMoney(ChartRecord::kBalanceField, Money());
    }
    acc.IndexOn(ChartRecord::kNumberKey, s.files.ACCFILE);
  }
  staging.Zap();
}

void NewLedger::Commit() {
  try {
    Transaction change(s.dir);
    if (import) Import();
    {
      Table system = Table::Open(s.dir, s.files.SYSFILE);
      system.AppendBlank();
      rec.WriteTo(system);
    }
    if (Refusal r = RecordChange(s, Did("ledger created"))) {
      throw KavError(ErrorKind::kDatabase, AuditTableName(s.PROJID), r.message);
    }
    change.Commit();
  } catch (const KavError& e) {
    // Rolled back: no ledger, so the next start asks again.
    ShowWhyNoLedger(s, e.what());
    return;
  }
  ShowNotes();
}

void NewLedger::ShowNotes() {
  if (notes.empty()) return;
  int row = 13;
  for (size_t i = 0; i < notes.size() && i < kMaxNotesShown; ++i) {
    s.screen.Say(row++, 2, notes[i].substr(0, 76));
  }
  if (notes.size() > kMaxNotesShown) {
    s.screen.Say(row, 2, "... and " + std::to_string(notes.size() - kMaxNotesShown) + " more");
  }
  ERRLST(s, "Import finished with the notes above - press any key");
  s.keyboard.Inkey(true);
  ClearLineRow(s, kMessageRow);
}

}  // namespace

void NEWPROJ(Session& s) {
  NewLedger dialogue(s, s.interface_root);
  dialogue.Run();
}

void BPERFILE(Session& s) {
  MENUT(s, "NEW LEDGER: LEDGER END-OF-PERIOD DATES");
  Date DAT = CTOD(s.TASKDATE, s.date_style);
  int PERIOD = 0;
  std::string PERTYPE = " ";
  std::string ANS = " ";

  s.screen.Say(8, 20, "Period type (W/F/M):");
  const auto is_period_type = [](const std::string& a) { return a == "W" || a == "F" || a == "M"; };
  AskUntilAnswered([&] { ReadAnswer(s, 8, 41, PERTYPE, is_period_type); },
                   [&] { return is_period_type(PERTYPE); });

  int PERSIZE = -1;
  if (PERTYPE == "M") {
    s.screen.Say(9, 8, "Do you want 13 * 4 week months: ");
    ReadAnswer(s, 9, 41, ANS, [](const std::string& a) { return VALIDYN(a); });
    if (ANS == "Y") {
      PERSIZE = 28;
    } else {
      ANS.assign(1, ' ');
      s.screen.Say(10, 6, "Do you want the end of the month: ");
      ReadAnswer(s, 10, 41, ANS, [](const std::string& a) { return VALIDYN(a); });
      PERSIZE = ANS == "Y" ? 0 : -1;
    }
  } else if (PERTYPE == "F") {
    PERSIZE = 14;
  } else if (PERTYPE == "W") {
    PERSIZE = 7;
  }

  s.screen.Say(11, 15, "First End-of-period Date:");
  s.screen.Say(11, 50, s.date_style == DateStyle::kDayMonth ? "DD/MM/YY" : "MM/DD/YY");
  GETDATE(s, 11, 41, DAT, false);
  if (PERTYPE == "M") {
    if (PERSIZE == 0) {
      DAT = Date::FromYmd(DAT.Year(), DAT.Month(), DaysInMonth(DAT.Year(), DAT.Month()));
    } else if (PERSIZE == -1 && DAT.Day() > 28) {
      DAT = Date::FromYmd(DAT.Year(), DAT.Month(), 28);
    }
  }
  ShowInfo(s, 11, 41, DTOC(DAT, s.date_style));

  // Fixed-length periods count back from the end date; months start on the
  // day after it, one month earlier.
  const Date FIRSTDATE = PERSIZE > 0 ? DAT - PERSIZE + 1 : MonthsBack(DAT + 1, 1);

  s.screen.Say(12, 11, "Number of Accounting periods:");
  AskUntilAnswered(
      [&] {
        Form form = NewForm(s);
        form.Get(12, 41, PERIOD, "999").Range(1.0, static_cast<double>(s.MAXPER));
        form.Read();
      },
      [&] { return PERIOD >= 1 && PERIOD <= s.MAXPER; });
  ShowInfo(s, 12, 41, TRANSFORM(static_cast<double>(PERIOD), "999"));

  s.cal.FIRSTDATE = FIRSTDATE;
  s.cal.PERSIZE = PERSIZE;
  s.cal.PERTYPE = PERTYPE;
  s.cal.MAXPERIODS = PERIOD;
}

}  // namespace kav
