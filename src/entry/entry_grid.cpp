/*
 * Lets the user page through and edit the lines of one reference in a nine-row window over a work
 * table. Run alternates between Command, which picks an option and a line, and EditLine, which
 * takes line after line until Esc. RECNUM is the current record and LINE its screen row; skips
 * move both together and may push LINE off the grid, and CHKWIN then redraws around RECNUM.
 * DRAWSCN shows records from SCNREC on and leaves LINE at NEWLINE, so those two must be set before
 * it is called. UPDATE_FIL writes a line and keeps TOTALAMT in step.
 */
#include "entry/entry_grid.h"

#include <string>

#include "ledger/account_code.h"
#include "ledger/chart_record.h"
#include "ledger/formatting.h"
#include "ledger/transaction_line.h"
#include "platform/terminal/keys.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/prompts.h"
#include "shell/screen_rows.h"

namespace kav {
namespace {

constexpr int kTopRow = 10;     // the first of the nine grid rows
constexpr int kBottomRow = 18;  // the last
constexpr std::string_view kAmountPicture = "9999999.99";
constexpr std::string_view kHeading =
    "    Account #  Narration 1              Narration 2          D/C   Amount";

std::string Rule(int length) { return std::string(static_cast<size_t>(length), '\xC4'); }

// The private variables of BLDTRN and the procedures that share them.
class EntryGrid {
 public:
  // TOTALAMT and CHANGED are held by reference, so the caller sees each change; a FIRSTREC below 1
  // is raised to 1, the lowest record number.
  EntryGrid(Session& s, Table& temptrn, Table& chart, std::string_view RETSCN, int FIRSTREC,
            std::string_view REF, Money& TOTALAMT, int BATCHID, bool ZEROQUIT,
            std::string_view XTRNTYPE, std::string_view XNARR2, bool& CHANGED)
      : s(s),
        temptrn_(temptrn),
        chart_(chart),
        RETSCN(RETSCN),
        FIRSTREC(FIRSTREC < 1 ? 1 : FIRSTREC),
        REF(Padded(REF, 6)),
        TOTALAMT(TOTALAMT),
        BATCHID(BATCHID),
        ZEROQUIT(ZEROQUIT),
        XTRNTYPE(Padded(XTRNTYPE, 1)),
        XNARR2(Padded(XNARR2, 20)),
        CHANGED(CHANGED) {}

  void Run();

 private:
  void DRAWSCN();
  void CHKWIN();
  void FTRNSKIP();
  void BTRNSKIP();
  void ECHOLINE();
  void UPDATE_FIL();
  bool VALIDLN(int number);
  bool VALIDACC();

  void Command();
  void EditLine();
  // The window rule: `rec` on the third grid row, or the window starting at
  // FIRSTREC when that would start before it.
  void PlaceWindow(int rec);
  // Step 3 of the loop: the current line's variables from its record, or
  // the defaults of a new line.
  void LoadLine();
  // The current line as stored, or its row blanked at the new-line position.
  void Redisplay();
  void ShowLine(int row, int number, std::string_view acc, std::string_view narr1,
                std::string_view narr2, std::string_view dc, Money amount);
  void ShowTotal() {
    SetColour(s, s.INFO);
    SayPic(s, 6, 68, TOTALAMT, kAmountPicture);
    SetColour(s, s.NORMAL);
  }
  void ClearMessages() {
    ClearLineRow(s, kMessageRow);
    ClearLineRow(s, kStatusRow);
  }
  int LastRec() const { return static_cast<int>(temptrn_.RecCount()); }
  // One past the last record stands for a line not yet stored; it gets a record only in
  // UPDATE_FIL.
  bool AtNewLine() const { return RECNUM > LastRec(); }
  int LineNumber() const { return RECNUM - FIRSTREC + 1; }

  Session& s;
  Table& temptrn_;
  Table& chart_;

  // Parameters.
  const std::string RETSCN;
  const int FIRSTREC;
  const std::string REF;
  Money& TOTALAMT;
  const int BATCHID;
  const bool ZEROQUIT;
  const std::string XTRNTYPE;
  const std::string XNARR2;
  bool& CHANGED;

  // Grid variables.
  int LINE = 1;
  int RECNUM = 1;
  // The record shown on the top grid row.
  int SCNREC = 1;
  // The row LINE takes once DRAWSCN is done: kTopRow plus the distance from SCNREC to the current
  // record.
  int NEWLINE = kTopRow;
  bool COMMAND = true;
  bool FINISHED = false;
  std::string TACC;
  std::string NARR1;
  std::string NARR2;
  std::string DC;
  Money AMT;
  // The signed amount of the current line already counted in TOTALAMT; zero for a new line.
  Money OLDAMT;
  // The account last loaded or accepted, which VALIDACC compares to see whether it was changed.
  std::string OLDACC;
  std::string DCDEFAULT;
  std::string OLDSCNID;
};

void EntryGrid::Run() {
  OLDSCNID = s.SCNID;
  s.screen.SetColour(s.NORMAL);
  for (int row = kTopRow; row <= kBottomRow; ++row) ClearBoxRow(s, row);
  ClearLineRow(s, kStatusRow);
  // Lines of type D start as credits, those of other types as debits.
  DCDEFAULT.assign(1, XTRNTYPE == "D" ? 'C' : 'D');
  UPSCNID(s);

  NARR1 = std::string(25, ' ');
  NARR2 = XNARR2;
  AMT = Money();
  TACC = s.accfmt.BLANKACC;
  OLDAMT = Money();
  DC = DCDEFAULT;
  RECNUM = SCNREC = FIRSTREC;
  // Row 1 lies above the grid, so the first CHKWIN draws the window.
  LINE = 1;
  NEWLINE = kTopRow;

  s.screen.Say(8, 1, kHeading);
  // The rules cover columns 1 to 3, 5 to 14, 16 to 61 (both narrations), 63 and 65 to 75; they
  // must move with the columns in ShowLine, ECHOLINE and EditLine.
  s.screen.Say(9, 1, Rule(3) + " " + Rule(10) + " " + Rule(46) + " " + Rule(1) + " " + Rule(11));
  FINISHED = false;
  COMMAND = true;
  ShowTotal();

  while (!FINISHED) {
    CHKWIN();
    if (COMMAND) Command();
    if (FINISHED) break;
    // Checked again because Next and Prev only count LINE and RECNUM along and may leave LINE
    // outside rows 10 to 18.
    CHKWIN();
    ShowTotal();
    LoadLine();
    if (!COMMAND) EditLine();
  }
  s.SCNID = OLDSCNID;
  UPSCNID(s);
}

void EntryGrid::Command() {
  std::string opt;
  GETOPT8(s, opt, RETSCN);
  if (opt == "C" || opt == "D" || opt == "E") {
    ClearBoxRow(s, 20);
    const std::string prompt = "Line number ";
    s.screen.Say(20, 1, prompt);
    int number = LineNumber();
    Form form = NewForm(s);
    form.Get(20, 1 + static_cast<int>(prompt.size()), number, "999").Valid([this, &number] {
      return VALIDLN(number);
    });
    form.Read();
    if (form.last_key() == kKeyEsc) {
      ClearMessages();
      opt.clear();
    } else if (number <= 0) {
      opt.clear();  // line 0 selects no line
    } else {
      RECNUM = number + FIRSTREC - 1;
    }
  }

  if (opt == "N") {
    // Nine steps from row 10 end on row 19; CHKWIN then puts the new current record on row 12,
    // below the two before it.
    for (int i = 0; i < 9 && !AtNewLine(); ++i) FTRNSKIP();
  } else if (opt == "P") {
    for (int i = 0; i < 9 && RECNUM > FIRSTREC; ++i) BTRNSKIP();
  } else if (opt == "A") {
    RECNUM = LastRec() + 1;
    PlaceWindow(RECNUM);
    LINE = kTopRow;
    DRAWSCN();
    COMMAND = false;
  } else if (opt == "D") {
    temptrn_.Goto(static_cast<uint32_t>(RECNUM));
    // The amount must be taken off while the record can still be read.
    TOTALAMT -= temptrn_.Cents("TRNAMT");
    temptrn_.Delete();
    // Packing moves later records down by one, so line numbers stay without gaps and RECNUM now
    // names the line that followed, or the new-line position.
    temptrn_.Pack();
    CHANGED = true;
    DRAWSCN();
  } else if (opt == "E") {
    DRAWSCN();
  } else if (opt == "C") {
    COMMAND = false;
    DRAWSCN();
  } else if (opt == "Q") {
    if (ZEROQUIT && !RUND(TOTALAMT, 2).IsZero()) {
      ERRLST(s, "Total amount not zero");
      // A No keeps the loop running in command mode; a Yes leaves with TOTALAMT still not zero.
      FINISHED = GETYN(s, "Abort current screen");
    } else {
      FINISHED = true;
    }
  }
  ClearBoxRow(s, 20);
  ClearMessages();
}

void EntryGrid::LoadLine() {
  if (!AtNewLine()) {
    temptrn_.Goto(static_cast<uint32_t>(RECNUM));
    TACC = EXPACC(temptrn_.Str("TRNACC"));
    NARR1 = Padded(temptrn_.Str("TRNNARR1"), 25);
    NARR2 = Padded(temptrn_.Str("TRNNARR2"), 20);
    OLDAMT = temptrn_.Cents("TRNAMT");
    // The sign moves into DC for editing: a stored -12.50 becomes 12.50 with C, and zero shows as
    // D.
    AMT = OLDAMT.Abs();
    DC.assign(1, OLDAMT.IsNegative() ? 'C' : 'D');
  } else {
    NARR1 = std::string(25, ' ');
    DC = DCDEFAULT;
    AMT = OLDAMT = Money();
    // A new line repeats the account and narration 2 of the reference's last
    // line; on an empty reference, the empty account and XNARR2.
    if (LastRec() >= FIRSTREC) {
      temptrn_.Goto(static_cast<uint32_t>(LastRec()));
      TACC = EXPACC(temptrn_.Str("TRNACC"));
      NARR2 = Padded(temptrn_.Str("TRNNARR2"), 20);
    } else {
      TACC = s.accfmt.BLANKACC;
      NARR2 = XNARR2;
    }
  }
  OLDACC = TACC;
}

// COMMAND is set only by Esc, so after any other key Run comes straight back here for the line
// that RECNUM then names.
void EntryGrid::EditLine() {
  NAVQUIT(s, s.INFO);
  SayPic(s, LINE, 1, static_cast<double>(LineNumber()), "999");
  Form form = NewForm(s);
  form.Get(LINE, 5, TACC, s.accfmt.ACCMASK).Valid([this] { return VALIDACC(); });
  form.Get(LINE, 16, NARR1);
  form.Get(LINE, 41, NARR2);
  form.Get(LINE, 63, DC, "!").Valid([this] { return DC == "D" || DC == "C"; });
  // The sign comes from DC alone, so a negative amount is refused.
  form.Get(LINE, 66, AMT, kAmountPicture).Valid([this] { return !AMT.IsNegative(); });
  const int key = form.Read();
  const bool changed = form.updated();
  s.screen.SetColour(s.NORMAL);
  ClearBoxRow(s, kQuitRow);
  ClearLineRow(s, kMessageRow);

  if (key == kKeyEsc) {
    // Puts the stored values back over what was typed.
    Redisplay();
    COMMAND = true;
  } else if (key == kKeyPgUp) {
    // On line 1 there is nowhere to go back to: the edits are dropped.
    if (RECNUM > FIRSTREC) {
      if (changed) {
        UPDATE_FIL();
        ECHOLINE();
      } else {
        Redisplay();
      }
      BTRNSKIP();
    } else {
      Redisplay();
    }
  } else if (changed) {
    // Saving must come before the skip: at the new-line position FTRNSKIP does nothing until the
    // appended record has raised LastRec.
    UPDATE_FIL();
    ECHOLINE();
    FTRNSKIP();
  } else if (!AtNewLine()) {
    ECHOLINE();
    FTRNSKIP();
  }
  // Nothing changed at the new-line position: the same new line comes again.
}

void EntryGrid::PlaceWindow(int rec) {
  // With FIRSTREC 1, record 8 gives SCNREC 6 and row 12; record 2 would give 0, so SCNREC becomes
  // 1 and the row 11.
  SCNREC = rec - 2;
  if (SCNREC < FIRSTREC) SCNREC = FIRSTREC;
  NEWLINE = kTopRow + (rec - SCNREC);
}

void EntryGrid::CHKWIN() {
  if (LINE < kTopRow) {
    PlaceWindow(RECNUM);
    DRAWSCN();
  } else if (LINE > kBottomRow) {
    // No lower limit is needed: with LINE past row 18, RECNUM is at least nine records beyond the
    // old SCNREC.
    SCNREC = RECNUM - 2;
    NEWLINE = kTopRow + 2;
    DRAWSCN();
  }
}

// LINE serves as the row counter here, and the table is left on another record, so callers must
// Goto again before using the current one.
void EntryGrid::DRAWSCN() {
  LINE = kTopRow;
  SetColour(s, s.INFO);
  for (int rec = SCNREC; rec <= LastRec() && LINE <= kBottomRow; ++rec, ++LINE) {
    temptrn_.Goto(static_cast<uint32_t>(rec));
    const Money amount = temptrn_.Cents("TRNAMT");
    ShowLine(LINE, rec - FIRSTREC + 1, EXPACC(temptrn_.Str("TRNACC")), temptrn_.Str("TRNNARR1"),
             temptrn_.Str("TRNNARR2"), amount.IsNegative() ? "C" : "D", amount.Abs());
  }
  SetColour(s, s.NORMAL);
  for (; LINE <= kBottomRow; ++LINE) ClearBoxRow(s, LINE);
  LINE = NEWLINE;
}

void EntryGrid::ShowLine(int row, int number, std::string_view acc, std::string_view narr1,
                         std::string_view narr2, std::string_view dc, Money amount) {
  ClearBoxRow(s, row);
  SayPic(s, row, 1, static_cast<double>(number), "999");
  Say(s, row, 5, Padded(acc, 10));
  Say(s, row, 16, Padded(narr1, 25));
  Say(s, row, 41, Padded(narr2, 20));
  Say(s, row, 63, Padded(dc, 1));
  SayPic(s, row, 66, amount, kAmountPicture);
}

void EntryGrid::ECHOLINE() {
  SetColour(s, s.INFO);
  Say(s, LINE, 5, Padded(TACC, 10));
  Say(s, LINE, 16, Padded(NARR1, 25));
  Say(s, LINE, 41, Padded(NARR2, 20));
  Say(s, LINE, 63, Padded(DC, 1));
  // After UPDATE_FIL a credit's AMT is negative, while the grid shows it unsigned.
  SayPic(s, LINE, 66, AMT.Abs(), kAmountPicture);
  SetColour(s, s.NORMAL);
}

void EntryGrid::Redisplay() {
  if (AtNewLine()) {
    ClearBoxRow(s, LINE);
    return;
  }
  LoadLine();
  ECHOLINE();
}

void EntryGrid::FTRNSKIP() {
  if (AtNewLine()) return;
  ++LINE;
  ++RECNUM;
}

void EntryGrid::BTRNSKIP() {
  if (RECNUM <= FIRSTREC) return;
  --LINE;
  --RECNUM;
}

void EntryGrid::UPDATE_FIL() {
  CHANGED = true;
  if (DC == "C") AMT = -AMT;
  // Only the difference is added: a debit of 10.00 changed to a credit of 4.00 moves the total by
  // -14.00.
  TOTALAMT += AMT - OLDAMT;
  if (AtNewLine()) {
    temptrn_.AppendBlank();
  } else {
    temptrn_.Goto(static_cast<uint32_t>(RECNUM));
  }
  TransactionLine line;
  line.TRNBATCHID = BATCHID;
  line.TRNTYPE = XTRNTYPE;
  line.TRNDATE = CTOD(s.TASKDATE, s.date_style);
  line.TRNREF = REF;
  line.TRNNARR1 = NARR1;
  line.TRNNARR2 = NARR2;
  line.TRNACC = COMACC(TACC);
  line.TRNAMT = AMT;
  line.WriteTo(temptrn_);
  OLDAMT = AMT;
}

bool EntryGrid::VALIDLN(int number) {
  // Zero passes so that Command can take it as no line chosen.
  if (number <= 0) return true;
  const int rec = number + FIRSTREC - 1;
  if (rec > LastRec()) {
    ERRLST(s, "No line at line number");
    return false;
  }
  PlaceWindow(rec);
  LINE = kTopRow;
  ClearMessages();
  return true;
}

bool EntryGrid::VALIDACC() {
  // A blank anywhere means the account mask was not filled in completely.
  if (TACC.find(' ') != std::string::npos) {
    ERRLST(s, "Invalid account number");
    return false;
  }
  if (!chart_.Seek(COMACC(TACC))) {
    ERRLST(s, "Missing account");
    return false;
  }
  // Seek has left the chart on this account. Its description replaces narration 1 on a new line or
  // after a change of account; otherwise a narration typed earlier is kept.
  if (AtNewLine() || TACC != OLDACC) NARR1 = Padded(ChartRecord::Read(chart_).ACCDESCRIP, 25);
  OLDACC = TACC;
  return true;
}

}  // namespace

// The grid object lives for this one call; the edits remain in TEMPTRN, TOTALAMT and CHANGED for
// the caller to save or drop.
void BLDTRN(Session& s, Table& TEMPTRN, Table& chart, std::string_view RETSCN, int FIRSTREC,
            std::string_view REF, Money& TOTALAMT, int BATCHID, bool ZEROQUIT,
            std::string_view XTRNTYPE, std::string_view XNARR2, bool& CHANGED) {
  EntryGrid grid(s, TEMPTRN, chart, RETSCN, FIRSTREC, REF, TOTALAMT, BATCHID, ZEROQUIT, XTRNTYPE,
                 XNARR2, CHANGED);
  grid.Run();
}

}  // namespace kav
