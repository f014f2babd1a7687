/*
 * Runs the batch screen as a loop over one set of public fields on BatchScreen, which the hooks of
 * each entry type read and change. The constructor fills those fields from the remembered row,
 * Modify puts a typed number through VBAT, and Accept puts the current one through CHKBATCHID
 * before the enter hook runs. Quit goes through BATQUIT and then BATEXIT, which writes the fields
 * back. Batch checks seek in t.batches first and then read the record the seek made current.
 * SaveReference stands apart from the class: entry screens call it to store or drop the work table
 * of one reference.
 */
#include "entry/batch_register.h"

#include <exception>

#include "ledger/batch_record.h"
#include "ledger/system_record.h"
#include "ledger/transaction_line.h"
#include "platform/storage/transaction.h"
#include "platform/terminal/keys.h"
#include "platform/values/error.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/damaged_tables.h"
#include "shell/frame.h"
#include "shell/message_line.h"
#include "shell/prompts.h"
#include "shell/screen_rows.h"

namespace kav {
// ATNFILE is opened without an order, unlike the other two, so searches on it use Locate and
// "first line" means the first in the table's own sequence.
BatchTables BatchTables::Open(Session& s) {
  const FileNames& f = s.files;
  return BatchTables{Table::Open(s.dir, f.ACCFILE, {f.ACCFILE}),
                     Table::Open(s.dir, f.BATFILE, {f.BATFILE}), Table::Open(s.dir, f.ATNFILE)};
}

std::string BatchScreenTitle(const Session& s, std::string_view type) {
  if (type == "J") return "JOURNAL ENTRY BATCHES";
  if (type == "D") return "BANKING BATCHES";
  if (type == "C") return UpperAscii(s.CHK_ID) + " REQUISITION BATCHES";
  if (type == "P") return "PETTY CASH REQUISITION BATCHES";
  return "BATCHES";
}

// ---- The batch screen -------------------------------------------------------

BatchScreen::BatchScreen(Session& session, std::string_view type, Hooks hooks)
    : s(session), t(BatchTables::Open(session)), MASTERTYPE(type), hooks_(std::move(hooks)) {
  // MASTERTYPE must be set by now, because BATINIT picks the remembered row by it.
  BATINIT();
}

void BatchScreen::Run() {
  for (bool opening = true;; opening = false) {
    if (REDRAW) {
      Draw();
      REDRAW = false;
    }
    // Done once, on the first pass, and after Draw so that painting the screen does not wipe the
    // report.
    if (opening) ReportDamage(s, {&t.chart, &t.batches, &t.lines});
    ShowBatch();
    std::string opt;
    GETOPT(s, opt, "Accept/Modify/Quit", MENUTITLE + " MAIN MENU");
    if (opt == "Q") {
      BATQUIT();
      break;
    }
    if (opt == "A") {
      // A true result means stop, so the entry screen is reached only on false.
      if (!CHKBATCHID()) {
        if (hooks_.enter) hooks_.enter(*this);
        // The entry screen has painted over this one, so the next pass draws titles and labels
        // again.
        REDRAW = true;
      }
    } else if (opt == "M") {
      Form form = NewForm(s);
      // The form edits BATCHID itself, so the lambda hands VBAT the number as typed.
      form.Get(10, 40, BATCHID, "9999").Valid([this] { return VBAT(BATCHID); });
      form.Read();
      if (form.last_key() != kKeyEsc) {
        // Shows the date VBAT has just set before the hook asks for or displays the bank.
        ShowBatch();
        if (hooks_.after_modify) hooks_.after_modify(*this);
      }
    }
  }
  BATEXIT();
}

void BatchScreen::Draw() {
  MENUT(s, BatchScreenTitle(s, MASTERTYPE));
  s.screen.SetColour(s.NORMAL);
  Say(s, 10, 26, "Batch Number:");
  Say(s, 12, 26, "Batch Date:");
  if (HasBankRow()) Say(s, 14, 5, "Default Bank Account:");
}

void BatchScreen::ShowBatch() {
  SetColour(s, s.INFO);
  SayPic(s, 10, 40, static_cast<double>(BATCHID), "9999");
  Say(s, 12, 38, Padded(BATCHDATE, 8));
  if (HasBankRow()) {
    SayPic(s, 14, 27, static_cast<double>(BANKID), "99");
    Say(s, 14, 30, Padded(BANKDESCRI, 36));
  }
  SetColour(s, s.NORMAL);
}

void BatchScreen::BATINIT() {
  Table keys = Table::Open(s.dir, s.files.BKYFILE);
  const std::string type = MASTERTYPE;
  // BKYFILE is searched by type letter, so each type gets back its own batch. Without a row the
  // fields become 0 and blanks of the same widths, and CHKBATCHID then refuses Accept until a
  // number is given.
  if (keys.Locate([&type](const Table& k) { return k.Str("BKYTRNTYPE") == type; })) {
    BATCHID = static_cast<int>(keys.Int("BKYBATCHID"));
    BATCHDATE = DTOC(keys.DateOf("BKYBDATE"), s.date_style);
    BANKID = static_cast<int>(keys.Int("BKYBANKID"));
    BANKACC = keys.Str("BKYBANKACC");
    BANKDESCRI = keys.Str("BKYBANKDES");
  } else {
    BATCHID = 0;
    BATCHDATE = std::string(8, ' ');
    BANKID = 0;
    BANKACC = std::string(8, ' ');
    BANKDESCRI = std::string(36, ' ');
  }
}

void BatchScreen::BATEXIT() {
  // Remembering the batch is a convenience: a ledger that cannot be written
  // is looked at without it rather than ended by it.
  if (!s.dir.CanWrite(s.files.BKYFILE, ".DBF")) return;
  Table keys = Table::Open(s.dir, s.files.BKYFILE);
  const std::string type = MASTERTYPE;
  // Updates the type's row in place and appends one only the first time. Either way the right
  // record is current for the Set calls below.
  if (!keys.Locate([&type](const Table& k) { return k.Str("BKYTRNTYPE") == type; })) {
    keys.AppendBlank();
    keys.SetStr("BKYTRNTYPE", MASTERTYPE);
  }
  keys.SetInt("BKYBATCHID", BATCHID);
  // BATCHDATE is kept as screen text, so it has to be parsed with the same date_style that DTOC
  // used to format it.
  keys.SetDate("BKYBDATE", CTOD(BATCHDATE, s.date_style));
  keys.SetInt("BKYBANKID", BANKID);
  keys.SetStr("BKYBANKACC", BANKACC);
  keys.SetStr("BKYBANKDES", BANKDESCRI);
}

// Only checks the number and sets BATCHDATE: the task date for a new batch, the stored date for an
// existing one. Nothing is written here, so a new batch does not exist until Accept.
bool BatchScreen::VBAT(int number) {
  if (number <= 0) return false;
  if (!t.batches.Seek(static_cast<double>(number))) {
    if (s.ACTION != "W") {
      ERRLST(s, "Action to create a new batch not allowed");
      return false;
    }
    ERRLST(s, "New batch");
    BATCHDATE = s.TASKDATE;
    return true;
  }
  const BatchRecord batch = BatchRecord::Read(t.batches);
  // MASTERTYPE is brought to one character to compare equal with the one-character type of the
  // record.
  if (batch.BATTYPE != Padded(MASTERTYPE, 1)) {
    BTYPERR();
    return false;
  }
  if (batch.BATCLOSED) {
    ERRLST(s, "Batch has been closed");
    return false;
  }
  BATCHDATE = DTOC(batch.BATDATE, s.date_style);
  return true;
}

// Repeats the checks of VBAT because the number may come from BATINIT without having been typed; a
// remembered batch can have been closed since.
bool BatchScreen::CHKBATCHID() {
  if (BATCHID == 0) {
    ERRLST(s, "No batch specified");
    return true;
  }
  if (!t.batches.Seek(static_cast<double>(BATCHID))) {
    if (s.ACTION != "W") {
      ERRLST(s, "Action to create a new batch not allowed");
      return true;
    }
    if (hooks_.ready && !hooks_.ready(*this)) return true;
    // CREATEBAT returns true on success while this method returns true on a problem, hence the
    // negation.
    return !CREATEBAT(MASTERTYPE);
  }
  const BatchRecord batch = BatchRecord::Read(t.batches);
  if (batch.BATTYPE != Padded(MASTERTYPE, 1)) {
    BTYPERR();
    return true;
  }
  if (batch.BATCLOSED) {
    ERRLST(s, "Batch closed");
    return true;
  }
  // A type without a ready hook gives false here, which lets the entry screen open.
  return hooks_.ready && !hooks_.ready(*this);
}

bool BatchScreen::CREATEBAT(std::string_view BTYPE) {
  ERRLST(s, "New batch");
  try {
    const Date BATDATE = CTOD(BATCHDATE, s.date_style);
    // Failure arrives in two ways: a Refusal carries a message to show, and a KavError is caught
    // below. Both return false, which keeps CHKBATCHID from entering the batch.
    if (const Refusal why = CreateBatch(s, t.batches, BATCHID, BTYPE, BATDATE, s.CHK_ID)) {
      ERRLST(s, why.message);
      return false;
    }
  } catch (const KavError& e) {
    ReportFailure(s, "Batch not created: ", e);
    return false;
  }
  return true;
}

void BatchScreen::BTYPERR() { ERRLST(s, NotOfTypeMessage(s.CHK_ID, MASTERTYPE)); }

void BatchScreen::BATQUIT() {
  if (BATCHID == 0 || s.ACTION != "W") return;
  // Seek is tested first so that the record is read only when the batch was found. A missing or
  // already closed batch leaves without a question.
  if (!t.batches.Seek(static_cast<double>(BATCHID)) || BatchRecord::Read(t.batches).BATCLOSED) {
    return;
  }

  const std::string question = "Close Batch (Y/N) ?";
  ClearBoxRow(s, 20);
  Say(s, 20, 25, question);
  std::string answer = " ";
  Form form = NewForm(s);
  // The answer goes one blank after the question: 19 characters from column 25 end at 43, so the
  // field is at 25 + 19 + 1 = 45. Q is accepted as an answer but, like N, leaves the batch open.
  form.Get(20, 25 + static_cast<int>(question.size()) + 1, answer, "!").Valid([&answer] {
    return answer == "Y" || answer == "N" || answer == "Q";
  });
  form.Read();
  if (form.last_key() == kKeyEsc || answer != "Y") return;
  try {
    if (const Refusal why = CloseBatch(s, t.batches, t.lines, BATCHID)) ERRLST(s, why.message);
  } catch (const KavError& e) {
    ReportFailure(s, "Batch not closed: ", e);
  }
}

// ---- The work table of a reference -------------------------------------------

SaveOutcome SaveReference(Session& s, Table& lines, std::optional<Table>& work, int BATCHID,
                          std::string_view ref, Money TOTALAMT, bool CHANGED,
                          const std::function<void()>& also,
                          const std::vector<const Table*>& also_reads) {
  // Without a work table there is nothing to compare or store.
  if (!work) return SaveOutcome::kDiscarded;
  // Stays kDiscarded when the test below fails. Lines of 100.00 and -60.00 sum to 40.00, so they
  // are dropped, and no message is given here.
  SaveOutcome outcome = SaveOutcome::kDiscarded;
  try {
    // The grid's running total is checked against the lines themselves, so
    // that a reference stored unbalanced by another program is never
    // rewritten unbalanced.
    if (CHANGED && TOTALAMT.IsZero() && work->Sum("TRNAMT").IsZero()) {
      if (const Refusal why = ReplaceReference(s, lines, *work, BATCHID, ref, also, also_reads)) {
        ERRLST(s, why.message);
        outcome = SaveOutcome::kFailed;
      } else {
        outcome = SaveOutcome::kStored;
      }
    }
  } catch (const KavError& e) {
    ReportFailure(s, "Not saved: ", e);
    outcome = SaveOutcome::kFailed;
  }
  // Reached after success, refusal and caught failure alike, so edits that could not be saved are
  // gone and the reference has to be loaded again.
  work.reset();
  return outcome;
}

}  // namespace kav
