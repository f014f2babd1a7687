/*
 * Lists unposted batches, posts the chosen one and prints what was posted. Run loops over
 * ListBatches, the number prompt and Post; VBATNUM checks the number and also leaves the batch's
 * date in BATCHDATE, so Post depends on that validation having run. Post hands the work to
 * PostBatch and prints from the lines it returns, keeping posting failures apart from printing
 * failures.
 */
#include "entry/posting.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "entry/batch_register.h"
#include "ledger/account_code.h"
#include "ledger/batch_record.h"
#include "ledger/system_record.h"
#include "platform/terminal/keys.h"
#include "platform/values/error.h"
#include "platform/values/picture.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/damaged_tables.h"
#include "shell/frame.h"
#include "shell/message_line.h"
#include "shell/native_console.h"
#include "shell/printer_output.h"
#include "shell/report_page.h"
#include "shell/screen_rows.h"

namespace kav {
namespace {

constexpr std::string_view kSystemError = "SYSTEM ERROR call your rep";
constexpr std::string_view kColumnHeads =
    "Ref     Account   Narration 1               Narration 2         D/C   Amount";
constexpr std::string_view kColumnRule =
    "------ ---------- ------------------------- -------------------- - -----------";
constexpr int kFirstLineRow = 9;

// An unknown type gives an empty name, and the page heading then leaves the name out.
std::string TypeName(const Session& s, std::string_view type) {
  if (type == "D") return "Deposit";
  if (type == "C") return s.CHK_ID;
  if (type == "P") return "Petty Cash";
  if (type == "J") return "Journal";
  if (type == "I") return "Inv/Crd";
  return "";
}

struct ReportHeading {
  int BATCHID = 0;
  std::string BATCHDATE;
  Date SYSLPDATE;
};

// Rows 0 to 8 of a page; the type shown is that of the page's first line.
void PrintPageHeading(Session& s, const ReportHeading& h, const PostedLine& line, int page) {
  PRTITLE(s, "POSTING REPORT", page);
  Say(s, 4, 0, " Batch number    " + STR(h.BATCHID, 5, 0));
  Say(s, 4, 32,
      "Date posted  " + s.TASKDATE + " For Period ending " + DTOC(h.SYSLPDATE, s.date_style));
  Say(s, 5, 0, " Transaction type " + line.TRNLEDGER);
  const std::string type = TypeName(s, line.TRNTYPE);
  if (!type.empty()) Say(s, 5, 21, type);
  Say(s, 5, 32, "Date entered " + h.BATCHDATE);
  Say(s, 7, 0, kColumnHeads);
  Say(s, 8, 0, kColumnRule);
}

// The posting report of one batch: a page heading whenever the line counter
// passes PAGELEN - 2, one row per line, a row under each line whose chart
// record was missing, and an eject after the last page.
void PrintPostingReport(Session& s, const ReportHeading& h, const std::vector<PostedLine>& lines) {
  PrinterOutput output(s);
  // Starting at PAGELEN forces a heading before the first line; with no lines at all, nothing is
  // printed or ejected.
  int row = s.PAGELEN;
  int page = 1;
  for (const PostedLine& line : lines) {
    // Leaves room for the row under a line: with PAGELEN 66 a line may start on row 64, and its
    // error row still fits on 65.
    if (row > s.PAGELEN - 2) {
      PrintPageHeading(s, h, line, page);
      ++page;
      row = kFirstLineRow;
    }
    Say(s, row, 0, line.TRNREF);
    // After a ten-character account and a 25-character narration 1, narration 2 starts at column
    // 44; cut to 20 characters it ends at 63, clear of the D/C mark at 65.
    Say(s, row, 7, EXPACC(line.TRNACC) + " " + line.TRNNARR1 + " " + line.TRNNARR2.substr(0, 20));
    Say(s, row, 65, line.TRNAMT.IsNegative() ? "C" : "D");
    SayPic(s, row, 67, line.TRNAMT, "99999999.99");
    ++row;
    if (!line.missing.empty()) {
      Say(s, row, 7, kSystemError);
      ++row;
    }
  }
  if (row != s.PAGELEN) Eject(s);
  output.Close();
}

}  // namespace

// ---- The screen -------------------------------------------------------------

PostingScreen::PostingScreen(Session& session) : s(session), t(PostingTables::Open(session)) {}

void PostingScreen::Run() {
  MENUT(s, "POST TRANSACTIONS");
  s.screen.Say(7, 10,
               ISCOLOR(s) ? "Batches yet to be posted (unclosed batches in Brown)"
                          : "Batches yet to be posted (closed batches underlined)");
  ReportDamage(s, {&t.history, &t.chart, &t.batches, &t.system, &t.banks, &t.cheques, &t.deposits});
  for (;;) {
    ListBatches();
    s.screen.Say(20, 15, "Enter batch number to post or Esc to Quit ? ");
    int XBATID = 0;
    Form form = NewForm(s);
    // Validation also moves t.batches to the batch and fills BATCHDATE for the report heading.
    form.Get(20, 58, XBATID, "9999").Valid([this, &XBATID] { return VBATNUM(XBATID); });
    form.Read();
    ClearLineRow(s, kMessageRow);
    if (form.last_key() == kKeyEsc) break;
    Post(XBATID);
  }
  SetColour(s, s.NORMAL);
}

void PostingScreen::Post(int XBATID) {
  ReportHeading heading{XBATID, BATCHDATE, {}};
  // Without a system record the heading keeps a default date, and posting is still attempted.
  if (LocateSystemRecord(t.system, s.PROJID)) heading.SYSLPDATE = t.system.DateOf("SYSLPDATE");
  PostOutcome posted;
  try {
    posted = PostBatch(s, t, XBATID, CTOD(s.TASKDATE, s.date_style));
  } catch (const BalanceOverflow& e) {
    // The account is shown in its expanded form, trimmed so that the message has no gap after it.
    const std::string account(TrimRight(EXPACC(e.account)));
    ERRLST(s, "Not posted: " + account + " balance overflows; rebuild balances with wider fields");
    return;
  } catch (const KavError& e) {
    ReportFailure(s, "Batch not posted: ", e);
    return;
  }
  if (posted.refusal) {
    ERRLST(s, posted.refusal.message);
    return;
  }
  // A separate try, because the batch is already posted by now: a printing failure must be told as
  // such, or the user might take the batch for unposted.
  try {
    PrintPostingReport(s, heading, posted.lines);
  } catch (const KavError& e) {
    ReportFailure(s, "Batch posted, report not printed: ", e);
    return;
  }
  // Repeats on screen what the report shows under single lines; one line with a missing record is
  // enough.
  if (std::any_of(posted.lines.begin(), posted.lines.end(),
                  [](const PostedLine& line) { return !line.missing.empty(); })) {
    ERRLST(s, kSystemError);
  }
}

void PostingScreen::ListBatches() {
  // Row 18 is cleared as well, since an earlier pass may have left the "More Batches" text there.
  for (int r = 8; r <= 18; ++r) ClearBoxRow(s, r);
  int row = 8;
  int col = 1;
  bool more = false;
  for (t.batches.GoTop(); !t.batches.Eof(); t.batches.Skip()) {
    const BatchRecord batch = BatchRecord::Read(t.batches);
    if (batch.BATPOST) continue;
    // Tested only once another unposted batch is in hand, so exactly 100 batches fill rows 8 to 17
    // without raising `more`.
    if (row >= 18) {
      more = true;
      break;
    }
    SetColour(s, batch.BATCLOSED ? s.INFO : s.NORMAL);
    s.screen.Say(row, col, TRANSFORM(static_cast<double>(batch.BATID), "9999"));
    s.screen.Say(row, col + 5, TRANSFORM(batch.BATTYPE, "!"));
    col += 8;
    // Columns run 1, 9, 17 and so on to 73; the next would be 81, so the tenth entry ends the row.
    if (col > 74) {
      ++row;
      col = 1;
    }
  }
  SetColour(s, s.NORMAL);
  if (more) s.screen.Say(18, 25, "More Batches have been closed");
}

bool PostingScreen::VBATNUM(int XBATID) {
  // The batch's own refusal is shown ahead of the access message, so a user without write access
  // still learns why a number is unusable.
  if (const Refusal why = NotPostable(t.batches, XBATID)) {
    ERRLST(s, why.message);
    return false;
  }
  if (s.ACTION != "W") {
    ERRLST(s, "Action not allowed");
    return false;
  }
  // Reads the current record, so it relies on NotPostable having left t.batches on this batch.
  BATCHDATE = DTOC(BatchRecord::Read(t.batches).BATDATE, s.date_style);
  return true;
}

void POSTTRN(Session& s) {
  // Asked before the screen object exists, because its constructor opens the posting tables.
  if (NOPRINTER(s)) return;
  PostingScreen screen(s);
  screen.Run();
}

}  // namespace kav
