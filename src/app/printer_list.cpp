/*
 * Runs two screens over the printers table: one picks the printer in use and stores the choice in
 * the settings, the other adds, shows, edits and test-prints records. Control strings are tied to
 * the screen by position, the row of a line deciding which field it shows, so labels, rows and
 * field order have to change together. The helpers share the table's current record, so a caller
 * moves the table to the right printer before it draws, edits or prints.
 */
#include "app/printer_list.h"

#include <cstdint>

#include "ledger/layouts.h"
#include "shell/form_table.h"
#include "platform/terminal/keys.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/environ.h"
#include "shell/frame.h"
#include "shell/printout_folder.h"
#include "shell/prompts.h"
#include "shell/report_page.h"
#include "shell/screen_rows.h"
#include "shell/audited_change.h"

namespace kav {
namespace {

constexpr int kFirstRow = 7;   // the first printer line of a page
constexpr int kLastRow = 17;   // the last one
constexpr int kNextRow = 18;   // "(NEXT)"
constexpr int kPageStep = 10;  // records a page moves
constexpr int kListCol = 20;
constexpr size_t kNameWidth = 40;  // PRI_NAME, shown at row 7, column 33
constexpr int kCodeRowFirst = 8;   // the control strings, fields 2 to 12
constexpr int kCodeRowLast = 18;

// The labels of the maintenance screen, each ending at column 15.
struct Label {
  int row;
  int col;
  std::string_view text;
};
// Rows 8 to 18 follow the order of the table's fields; FieldOfRow pairs them by position and does
// not look at these texts.
constexpr Label kLabels[] = {
    {7, 4, "Printer no.:    Description:"},
    {8, 10, "Black:"},
    {9, 12, "Red:"},
    {10, 10, "Green:"},
    {11, 11, "Blue:"},
    {12, 5, "Compressed:"},
    {13, 7, "Expanded:"},
    {14, 11, "Bold:"},
    {15, 2, "Un Compressed:"},
    {16, 4, "Un Expanded:"},
    {17, 8, "Un Bold:"},
    {18, 3, "Money symbol:"},
};

// Code 1 stands at column 17 and code 15 at column 73, each with three digits and a space.
int CodeCol(int i) { return 13 + 4 * i; }  // code i, from 1

// The field shown on a control-string row: its position in the list's
// layout is the row minus 6 (row 8 is field 2, PRI_PBLK). Empty when the
// table has no such field.
std::string FieldOfRow(const Table& printers, int row) {
  // Fields count from 0 here, so row 8 gives index 1, the second field. A row below 7 wraps round
  // to a huge index and gives the empty name.
  const size_t index = static_cast<size_t>(row - 7);
  return index < printers.fields().size() ? printers.fields()[index].name : std::string();
}

// Record numbers of the printers, deleted ones left out.
std::vector<uint32_t> PrinterRecords(Table& printers) {
  std::vector<uint32_t> records;
  for (printers.GoTop(); !printers.Eof(); printers.Skip()) records.push_back(printers.RecNo());
  return records;
}

// Moves the table to the record. A number outside the table or of a deleted record gives an empty
// name, so a stale choice shows as no printer.
std::string NameOf(Table& printers, uint32_t recno) {
  if (recno < 1 || recno > printers.RecCount()) return "";
  printers.Goto(recno);
  return printers.IsDeleted() ? "" : printers.Str("PRI_NAME");
}

// One pass of the printer menu's page from `start` (an index into
// `records`). Returns the letters accepted.
std::string DrawPage(Session& s, Table& printers, const std::vector<uint32_t>& records,
                     size_t start) {
  MENUT(s, "PRINTER MENU");
  s.screen.Say(20, 28, "Enter your selection");
  s.screen.Say(21, 20, "QUIT to return to EXTENDED OPTIONS MENU");
  s.screen.SetColour(s.INFO);
  ClearRow(s, kStatusRow, 1, 78);
  // PRTTYPE counts from 0, record numbers from 1.
  const std::string current = NameOf(printers, static_cast<uint32_t>(s.PRTTYPE + 1));
  s.screen.Say(24, 1, "Current Printer - " + std::string(TrimRight(current)));
  s.screen.SetColour(s.NORMAL);

  // Collects a letter for each line drawn, so that GETKEY is offered only what is on the screen.
  std::string letters;
  int row = kFirstRow;
  if (start > 0) {
    s.screen.Say(row++, kListCol, "A" + s.PROMPT + "(PREV)");
    letters += 'A';
  }
  // Page one holds eleven printers, later ones ten, as "(PREV)" takes row 7. Pages still start 10
  // apart, so with 25 printers they show indexes 0 to 10, 10 to 19 and 20 to 24: the eleventh
  // printer is seen twice and none is skipped.
  size_t at = start;
  for (; row <= kLastRow && at < records.size(); ++row, ++at) {
    const char letter = static_cast<char>('A' + row - kFirstRow);
    s.screen.Say(row, kListCol, std::string(1, letter) + s.PROMPT + NameOf(printers, records[at]));
    letters += letter;
  }
  if (at < records.size()) {
    s.screen.Say(kNextRow, kListCol, "L" + s.PROMPT + "(NEXT)");
    letters += 'L';
  }
  return letters + "Q";
}

// The session changes printer first, whether or not the choice can be stored. The settings are
// written only when there is a record, the number differs and storing is allowed.
void Choose(Session& s, Table& env, uint32_t recno) {
  s.PRTTYPE = static_cast<int>(recno) - 1;
  LoadPrinterStrings(s);
  if (!env.Eof() && env.Int("ENVPRT") != s.PRTTYPE && CanStoreSettings(s, s.ENVIRON)) {
    AuditedWrite(s, env, "the settings", [&] { env.SetInt("ENVPRT", s.PRTTYPE); });
  }
}

// Reads the printer number at row 7, column 17 until VPRTNUM accepts it;
// false on Esc.
bool ReadPrinterNumber(Session& s, Table& printers, int& number) {
  Form form = NewForm(s);
  form.Get(7, 17, number, "99").Valid([&] { return VPRTNUM(s, printers, number); });
  form.Read();
  return form.last_key() != kKeyEsc;
}

// The description and then the control strings, in order, until the first Esc.
void EditPrinter(Session& s, Table& printers) {
  Form form = NewForm(s);
  form.Get(7, 33, BindField(printers, "PRI_NAME"));
  form.Read();
  s.screen.SetColour(s.INFO);
  s.screen.Say(7, 33, printers.Str("PRI_NAME"));
  s.screen.SetColour(s.NORMAL);
  if (form.last_key() == kKeyEsc) return;
  // Each row is stored by itself, so Esc on one keeps the rows already finished.
  bool escaped = false;
  for (int row = kCodeRowFirst; row <= kCodeRowLast && !escaped; ++row) {
    const std::string field = FieldOfRow(printers, row);
    if (!field.empty()) EPLINE(s, printers, row, field, escaped);
  }
}

}  // namespace

void SPRINT(Session& s) {
  Table printers = Table::Open(s.dir, kPrintersTable);
  Table env = Table::Open(s.dir, s.ENVIRON);
  const std::vector<uint32_t> records = PrinterRecords(printers);
  size_t start = 0;
  for (;;) {
    const std::string letters = DrawPage(s, printers, records, start);
    std::string op;
    GETKEY(s, op, letters);
    ClearLineRow(s, kMessageRow);
    if (op == "Q") break;
    const char letter = op[0];
    s.screen.SetColour(s.HILITE);
    s.screen.Say(letter - 'A' + kFirstRow, kListCol, op + s.PROMPT);
    s.screen.SetColour(s.NORMAL);
    // On page one A is a printer; it means "(PREV)" only when start is above 0.
    if (letter == 'A' && start > 0) {
      // Compared before subtracting, because start is unsigned: 20 goes to 10, and 10 goes to 0.
      start = start > static_cast<size_t>(kPageStep) ? start - kPageStep : 0;
    } else if (letter == 'L') {  // only ever "(NEXT)": a page lists at most K
      start += kPageStep;
    } else {
      // On later pages the first printer has letter B: with start 10, D is index 10 + 2 = 12.
      const size_t at = start + static_cast<size_t>(letter - (start > 0 ? 'B' : 'A'));
      if (at < records.size()) Choose(s, env, records[at]);
      start = 0;
    }
  }
  ClearLineRow(s, kStatusRow);
}

void MPRINT(Session& s) {
  Table printers = Table::Open(s.dir, kPrintersTable);
  MENUT(s, "PRINTER MODIFICATIONS");
  for (const Label& l : kLabels) s.screen.Say(l.row, l.col, l.text);
  int number = 0;
  for (;;) {
    std::string op;
    GETOPT(s, op, "Add/Change/Enquire/Test/Quit", "PRINTER SELECTION MENU");
    if (op == "Q") break;
    // Refused before a record is appended or a number asked for; Enquire and Test go on working.
    if ((op == "A" || op == "C") && !CanStoreSettings(s, kPrintersTable)) continue;
    bool abandoned = false;
    if (op == "A") {
      // The record is appended before any editing. The text is built first, so it names the coming
      // record as the present count plus 1.
      RecordedWrite(s, "printer " + std::to_string(printers.RecCount() + 1) + " added",
                    [&] { printers.AppendBlank(); });
      number = static_cast<int>(printers.RecNo());
    } else {
      abandoned = !ReadPrinterNumber(s, printers, number);
    }
    s.screen.SetColour(s.INFO);
    SayPic(s, 7, 17, static_cast<double>(number), "99");
    if (!abandoned) {
      // DPLINE, EditPrinter and PRTTEST all work on the current record, so it is set once for the
      // three.
      printers.Goto(static_cast<uint32_t>(number));
      for (int row = kCodeRowFirst; row <= kCodeRowLast; ++row) {
        const std::string field = FieldOfRow(printers, row);
        if (!field.empty()) DPLINE(s, printers, row, field);
      }
      if (op == "A" || op == "C") {
        EditPrinter(s, printers);
      } else if (op == "T") {
        PRTTEST(s, printers);
      }
    }
    s.screen.SetColour(s.NORMAL);
  }
}

bool VPRTNUM(Session& s, Table& printers, int PN) {
  // The test for 1 comes first, so a negative number is never cast to unsigned.
  bool valid = PN >= 1 && static_cast<uint32_t>(PN) <= printers.RecCount();
  if (valid) {
    printers.Goto(static_cast<uint32_t>(PN));
    valid = !printers.IsDeleted();
  }
  if (!valid) {
    // The name of a printer shown before is not this number's.
    s.screen.SetColour(s.NORMAL);
    s.screen.Say(7, 33, std::string(kNameWidth, ' '));
    ERRLST(s, "Invalid printer number");
    return false;
  }
  s.screen.SetColour(s.INFO);
  s.screen.Say(7, 33, printers.Str("PRI_NAME"));
  s.screen.SetColour(s.NORMAL);
  return true;
}

void DPLINE(Session& s, const Table& printers, int LIN, std::string_view XFIELD) {
  // Blanks that pad the field are dropped. A code 32 at the end of a string is the same character
  // and goes with them.
  const std::string value(TrimRight(printers.Str(XFIELD)));
  ClearRow(s, LIN, 17, 76);
  for (size_t i = 0; i < value.size() && i < static_cast<size_t>(kControlCodes); ++i) {
    // The cast to uint8_t keeps codes above 127 from turning negative where char is signed.
    SayPic(s, LIN, CodeCol(static_cast<int>(i) + 1),
           static_cast<double>(static_cast<uint8_t>(value[i])), "999");
  }
}

std::string RebuildControlString(std::vector<std::string>& fields) {
  std::string value;
  bool ended = false;
  for (std::string& f : fields) {
    // Once set, ended stays set: fields 27, 300, blank, 65 return the two characters 27 and 255,
    // and the 65 is blanked.
    if (!ended && IsBlank(f)) ended = true;
    if (ended) {
      f = "   ";
      continue;
    }
    const double n = VAL(f);
    // Limited before the conversion to int, which is undefined for a double out of range.
    const int code = n < 0 ? 0 : n > 255 ? 255 : static_cast<int>(n);
    f = STR(code, 3);
    value += static_cast<char>(static_cast<uint8_t>(code));
  }
  return value;
}

void EPLINE(Session& s, Table& printers, int LIN, std::string_view XFIELD, bool& XFIN) {
  const std::string value(TrimRight(printers.Str(XFIELD)));
  ClearRow(s, LIN, 17, 76);
  // Fields beyond the stored codes start blank, which RebuildControlString takes as the end of the
  // string.
  std::vector<std::string> fields(kControlCodes, "   ");
  for (size_t i = 0; i < value.size() && i < fields.size(); ++i) {
    fields[i] = STR(static_cast<uint8_t>(value[i]), 3);
  }
  Form form = NewForm(s);
  for (int i = 0; i < kControlCodes; ++i) form.Get(LIN, CodeCol(i + 1), fields[i]);
  form.Read();
  if (form.last_key() == kKeyEsc) {
    // What the fields held before Esc was never stored: show what is.
    XFIN = true;
    DPLINE(s, printers, LIN, XFIELD);
    return;
  }
  // This also rewrites the fields, so the loop below shows the codes as they will be stored, with
  // limits applied and anything after the first blank gone.
  const std::string rebuilt = RebuildControlString(fields);
  for (int i = 0; i < kControlCodes; ++i) s.screen.Say(LIN, CodeCol(i + 1), fields[i]);
  if (!printers.Eof()) {
    AuditedWrite(s, printers, "printer " + std::to_string(printers.RecNo()),
                 [&] { printers.SetStr(XFIELD, rebuilt); });
  }
}

void PRTTEST(Session& s, const Table& printers) {
  // The record's own strings, so the chosen printer's stay as they are.
  std::vector<std::string> c;
  for (int row = kCodeRowFirst; row <= kCodeRowLast; ++row) {
    const std::string field = FieldOfRow(printers, row);
    // A missing field still adds an empty string, so c has eleven entries and the indexes below
    // hold.
    c.push_back(field.empty() ? std::string() : std::string(TrimRight(printers.Str(field))));
  }
  // The names follow rows 8 to 18. They refer into c, which must not grow from here on.
  const std::string &blk = c[0], &red = c[1], &grn = c[2], &blu = c[3], &com = c[4],
                    &exp = c[5], &bold = c[6], &xcom = c[7], &xexp = c[8], &xbold = c[9],
                    &dollar = c[10];
  if (NOPRINTER(s)) return;
  // The job is given the first ten strings; the eleventh, the money symbol, is only printed as
  // text.
  s.printer.BeginJob(std::vector<std::string>(c.begin(), c.begin() + 10));
  // Bold, compressed and expanded are each followed by their own undo string, and the colours end
  // on black, so no effect runs into the next sample.
  for (const std::string& line :
       {blk + " BLACK " + red + " RED " + grn + " GREEN " + blu + " BLUE " + blk + " BLACK ",
        " NORMAL " + bold + " BOLD " + xbold + " NORMAL " + com + " COMPRESSED " + xcom +
            " NORMAL " + exp + " EXPANDED " + xexp + " NORMAL ",
        "MONEY SYMBOL " + dollar, std::string(" ")}) {
    s.printer.NewLine();
    s.printer.Write(line);
  }
  s.printer.EndJob();
  const std::string notice = PrintoutNotice(s);
  if (!notice.empty()) ERRLST(s, notice);
}

}  // namespace kav
