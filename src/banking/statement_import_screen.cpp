/*
 * Leads the user from choosing a bank and file, through a review of the statement's lines, to the
 * reconciliation. Run repeats two steps: ChooseBankAndFile fills review_, and Review handles keys
 * until Apply succeeds or the user goes back. For each line of review_, chosen_ holds the
 * confirmed proposal's index or a negative mark (kNone, kRefused), and shown_ holds the proposal
 * on display; both must keep the length of review_'s lines. cur_ is the current line and top_ the
 * first one in the window. Confirming and refusing change only this state; Apply and Journal write
 * to the ledger.
 */
#include "banking/statement_import_screen.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "banking/item_text.h"
#include "banking/reconciliation_screen.h"
#include "banking/statement_file.h"
#include "banking/statement_journal.h"
#include "banking/statement_memory.h"
#include "ledger/account_code.h"
#include "ledger/bank_record.h"
#include "platform/terminal/keys.h"
#include "platform/values/error.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/prompts.h"
#include "shell/report_print.h"
#include "shell/screen_rows.h"

namespace kav {
namespace fs = std::filesystem;

namespace {

// The list takes rows 8 to 15; ShowDetail uses rows 16 to 18 below it, so a longer list would run
// into the details.
constexpr int kFirstListRow = 8;
constexpr int kListRows = 8;
// Six files fill rows 13 to 18, and Resolve accepts a single digit only, so the limit can't go
// above nine.
constexpr int kListedFiles = 6;

// Gives exactly `width` characters, cut or padded with blanks, so that a short text also wipes
// what stood there before: Fit("sure", 9) is "sure" and five blanks.
std::string Fit(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// An amount as the screens show it, without the blanks before it.
std::string AmountText(Money m) {
  const std::string shown = TRANSFORM(m, kAmountPicture);
  return std::string(Trim(shown));
}

// True when the file at `path` is not OFX, camt.053 or MT940 by its first
// bytes, so that it is read as the bank's CSV export. Only a regular file is
// opened: a named pipe or a terminal typed as the path would wait forever.
bool IsCsvFile(const fs::path& path) {
  // With the error code a path that can't be examined gives false here instead of an exception.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A file shorter than the buffer leaves zero bytes at its end; cutting to the count read keeps
  // them out of the format test. An empty file is not taken as CSV.
  head.resize(static_cast<size_t>(in.gcount()));
  return !head.empty() && StatementFormatOf(head) == StatementFormat::kCsv;
}

}  // namespace

// The order matters: files of IMPORT are numbered first, and a bare name found in both folders is
// taken from IMPORT. Without a HOME there is no second folder.
std::vector<fs::path> ImportFolders(const Session& s) {
  std::vector<fs::path> folders = {s.dir.root() / "IMPORT"};
  if (const char* home = std::getenv("HOME"); home && *home) {
    folders.push_back(fs::path(home) / "Downloads");
  }
  return folders;
}

void STMTIMP(Session& s) {
  // Importing marks items presented: the reconciliation's write access.
  if (s.ACTION != "W") {
    ERRLST(s, "Action not allowed");
    return;
  }
  StatementImport screen(s);
  screen.Run();
  SetColour(s, s.NORMAL);
}

// Offers the first bank of the table and lists the files once. A file that arrives while the
// screen is open gets no number, but can still be typed by name.
StatementImport::StatementImport(Session& s) : s_(s) {
  Table banks = Table::Open(s.dir, s.files.BNKFILE);
  banks.GoTop();
  if (!banks.Eof()) THEBANK = BankRecord::Read(banks).BNKID;
  for (const fs::path& folder : ImportFolders(s)) {
    std::error_code ec;
    std::vector<fs::path> files;
    // A folder that doesn't exist sets `ec` and gives an empty loop, so it simply adds no files.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
      const std::string name = e.path().filename().string();
      if (e.is_regular_file(ec) && !name.empty() && name.front() != '.') files.push_back(e.path());
    }
    // Directory order is unspecified, so each folder is sorted before the list is cut. With four
    // files in IMPORT and five in Downloads, numbers 1 to 4 are IMPORT's and 5 and 6 the first two
    // of Downloads.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      if (listed_.size() < static_cast<size_t>(kListedFiles)) listed_.push_back(f);
    }
  }
}

// Leaving the review without applying returns to the choice of file; Esc there, or a successful
// Apply, ends the loop.
void StatementImport::Run() {
  while (ChooseBankAndFile()) {
    if (Review()) return;
  }
}

fs::path StatementImport::Resolve(const std::string& typed) const {
  // "3" means listed_[2]. A digit beyond the list falls through and is treated as a file name; a
  // file really called "3" can be reached as "./3" when the list has a third entry.
  if (typed.size() == 1 && typed[0] >= '1' && typed[0] <= '9') {
    const size_t n = static_cast<size_t>(typed[0] - '1');
    if (n < listed_.size()) return listed_[n];
  }
  const fs::path path(typed);
  std::error_code ec;
  // A bare name is looked for in the folders the screen lists.
  if (!path.has_parent_path() && !fs::exists(path, ec)) {
    for (const fs::path& folder : ImportFolders(s_)) {
      if (fs::exists(folder / path, ec)) return folder / path;
    }
  }
  return path;
}

// Returns true with review_ and its companion lists filled, or false on Esc. After the layout
// screen it calls itself to draw the form again; THEBANK and FILENAME are members, so the typed
// values survive that.
bool StatementImport::ChooseBankAndFile() {
  MENUT(s_, "IMPORT BANK STATEMENT - SELECT BANK AND FILE");
  ESCQUIT(s_);
  SetColour(s_, s_.NORMAL);
  Say(s_, 8, 20, "Bank :");
  Say(s_, 10, 20, "File :");
  if (!listed_.empty()) {
    Say(s_, 12, 20, "Files in IMPORT and Downloads (type the number):");
    SetColour(s_, s_.INFO);
    for (size_t i = 0; i < listed_.size(); ++i) {
      Say(s_, 13 + static_cast<int>(i), 22,
          std::to_string(i + 1) + "  " + Fit(listed_[i].filename().string(), 50));
    }
    SetColour(s_, s_.NORMAL);
  }
  for (;;) {
    Form form = NewForm(s_);
    form.Get(8, 27, THEBANK, "99");
    form.Get(10, 27, FILENAME);
    const int key = form.Read();
    ClearLineRow(s_, kMessageRow);
    if (key == kKeyEsc) return false;
    const int bank = THEBANK;
    {
      // The inner block ends this table's life before ReviewStatementFile opens the bank file
      // again.
      Table banks = Table::Open(s_.dir, s_.files.BNKFILE);
      if (!LocateBank(banks, bank)) {
        ERRLST(s_, "Bank does not exist");
        continue;
      }
    }
    const std::string typed(Trim(FILENAME));
    if (typed.empty()) {
      ERRLST(s_, "Type the file's name or its number");
      continue;
    }
    ERRLST(s_, "Reading the statement...");
    // Shows the notice before the read starts, since no key is waited for in between.
    s_.keyboard.Refresh();
    ReviewRead read = ReviewStatementFile(s_, THEBANK, Resolve(typed));
    ClearLineRow(s_, kMessageRow);
    // The only refusal that a new layout can cure at once: the user describes the columns, and the
    // same file is then read a second time.
    if (!read.ok() && read.no_csv_layout) {
      if (!GETYN(s_, "Not OFX, camt.053 or MT940: read it as CSV")) {
        ClearBoxRow(s_, 21);
        ESCQUIT(s_);
        continue;
      }
      if (!AskCsvLayout()) return ChooseBankAndFile();
      read = ReviewStatementFile(s_, THEBANK, Resolve(typed));
      if (!read.ok()) {
        MENUT(s_, "IMPORT BANK STATEMENT - SELECT BANK AND FILE");
        ERRLST(s_, read.error);
        return ChooseBankAndFile();
      }
    }
    if (!read.ok()) {
      ERRLST(s_, read.error);
      // A CSV export the bank's layout does not read: the layout may be
      // wrong, or the bank's export changed.
      if (IsCsvFile(Resolve(typed)) &&
          GETYN(s_, "Change the CSV layout of bank " + ZeroFilled(THEBANK, 2))) {
        if (!AskCsvLayout()) return ChooseBankAndFile();
        MENUT(s_, "IMPORT BANK STATEMENT - SELECT BANK AND FILE");
        return ChooseBankAndFile();
      }
      ClearBoxRow(s_, 21);
      ESCQUIT(s_);
      continue;
    }
    if (!read.review->account_warning.empty()) {
      ERRLST(s_, read.review->account_warning);
      // The review is still held in `read` here, so declining leaves review_ as it was and goes
      // back to the form.
      const bool take = GETYN(s_, "Use this statement for bank " + ZeroFilled(THEBANK, 2));
      ClearBoxRow(s_, 21);
      ESCQUIT(s_);
      if (!take) continue;
      ClearLineRow(s_, kMessageRow);
    }
    // The lists are sized from review_, because `read` has been moved from. Every line starts
    // undecided with its first proposal on display, and the cursor on the first line.
    review_ = std::move(read.review);
    chosen_.assign(review_->lines.size(), kNone);
    shown_.assign(review_->lines.size(), 0);
    top_ = cur_ = 0;
    return true;
  }
}

// Edits the bank's saved layout, or the defaults when it has none, and returns true once it is
// saved. SCNID carries an added "C" meanwhile; both ways out must restore it, or the caller would
// go on under the wrong screen id.
bool StatementImport::AskCsvLayout() {
  const std::string entered = s_.SCNID;
  s_.SCNID = entered + "C";
  MENUT(s_, "IMPORT BANK STATEMENT - CSV LAYOUT OF BANK " + ZeroFilled(THEBANK, 2));
  ESCQUIT(s_);
  CsvMapping m =
      LoadCsvLayout(s_.dir, CsvLayoutTableName(s_.PROJID), THEBANK).value_or(CsvMapping{});
  // A tab can't be seen in a field, so it is shown as T and turned back when the form is read. The
  // letter T itself can therefore not be a delimiter.
  std::string delimiter(1, m.delimiter == '\t' ? 'T' : m.delimiter);
  std::string decimal(1, m.decimal);
  // Padded to the ten characters of its picture for editing; the blanks are trimmed off again
  // before the layout is checked.
  std::string format = Fit(m.date_format, 10);
  // The form edits these copies, declared outside the loop, so that a rejected layout comes back
  // with the values just typed.
  int skip = m.skip, date = m.date_column, amount = m.amount_column, debit = m.debit_column,
      credit = m.credit_column, ref = m.reference_column, cheque = m.cheque_column,
      text = m.text_column;
  SetColour(s_, s_.NORMAL);
  Say(s_, 7, 10, "Delimiter (T for a tab) :");
  Say(s_, 8, 10, "Decimal separator       :");
  Say(s_, 9, 10, "Lines before the first  :");
  Say(s_, 10, 10, "Column of the date      :");
  Say(s_, 11, 10, "Date format             :");
  Say(s_, 12, 10, "Column of the amount    :");
  Say(s_, 13, 10, "  or of the debits      :");
  Say(s_, 14, 10, "  and of the credits    :");
  Say(s_, 15, 10, "Column of the reference :");
  Say(s_, 16, 10, "Column of the cheque no.:");
  Say(s_, 17, 10, "Column of the text      :");
  Say(s_, 11, 48, "DD MM YY or YYYY, e.g.");
  Say(s_, 12, 48, "DD.MM.YYYY, MM/DD/YYYY");
  Say(s_, 14, 48, "(columns count from 1;");
  Say(s_, 15, 48, " 0 when there is none)");
  for (;;) {
    Form form = NewForm(s_);
    form.Get(7, 36, delimiter);
    form.Get(8, 36, decimal);
    form.Get(9, 36, skip, "999");
    form.Get(10, 36, date, "999");
    form.Get(11, 36, format, "!!!!!!!!!!");
    form.Get(12, 36, amount, "999");
    form.Get(13, 36, debit, "999");
    form.Get(14, 36, credit, "999");
    form.Get(15, 36, ref, "999");
    form.Get(16, 36, cheque, "999");
    form.Get(17, 36, text, "999");
    const int key = form.Read();
    ClearLineRow(s_, kMessageRow);
    if (key == kKeyEsc) {
      s_.SCNID = entered;
      return false;
    }
    m.delimiter = delimiter[0] == 'T' || delimiter[0] == 't' ? '\t' : delimiter[0];
    m.decimal = decimal[0];
    m.skip = skip;
    m.date_column = date;
    m.date_format = std::string(Trim(format));
    m.amount_column = amount;
    m.debit_column = debit;
    m.credit_column = credit;
    m.reference_column = ref;
    m.cheque_column = cheque;
    m.text_column = text;
    // An empty text means the layout is usable; otherwise the text completes the sentence shown.
    // Nothing is saved until this check passes.
    if (const std::string fault = MappingFault(m); !fault.empty()) {
      ERRLST(s_, "The layout has " + fault);
      continue;
    }
    try {
      SaveCsvLayout(s_.dir, CsvLayoutTableName(s_.PROJID), THEBANK, m);
    } catch (const KavError& e) {
      ERRLST(s_, e.what());
      continue;
    }
    s_.SCNID = entered;
    return true;
  }
}

// The order of the tests is the rule: applied outranks the user's decision, and that outranks what
// the matching found. A line with three likely proposals reads "choose", and "CONFIRMED" once one
// is taken. Words must fit the nine columns ShowRow gives them.
std::string StatementImport::StateOf(size_t line) const {
  const ReviewLine& l = review_->lines[line];
  if (l.applied) return "applied";
  if (chosen_[line] >= 0) return "CONFIRMED";
  if (chosen_[line] == kRefused) return "refused";
  if (l.match.proposals.empty()) return "none";
  if (l.match.HasSure()) return "sure";
  return l.match.proposals.size() > 1 ? "choose" : "likely";
}

void StatementImport::DrawReview() {
  MENUT(s_, "IMPORT BANK STATEMENT - REVIEW");
  SetColour(s_, s_.INFO);
  std::string head = review_->file_name + "  " + StatementFormatName(review_->format) + "  Bank " +
                     ZeroFilled(review_->bank, 2);
  if (review_->closing) {
    head += "  Closing balance " + AmountText(*review_->closing);
  }
  Say(s_, 6, 2, Fit(head, 76));
  SetColour(s_, s_.NORMAL);
  Say(s_, 7, 1, "  Date             Amount   Text                   State     Item");
  Say(s_, 20, 2, "C Confirm  R Refuse  N Next  S Confirm sure  J Journal  A Apply  Esc Quit");
  for (size_t i = 0; i < static_cast<size_t>(kListRows); ++i) ShowRow(top_ + i);
  ShowDetail();
  ShowCounts();
}

void StatementImport::ShowRow(size_t line) {
  if (line < top_ || line >= top_ + kListRows) return;
  const int row = kFirstListRow + static_cast<int>(line - top_);
  SetColour(s_, s_.NORMAL);
  if (line >= review_->lines.size()) {
    // Past the last line the row is blanked, so lines from an earlier scroll position don't remain
    // below a short page.
    ClearRow(s_, row, 1, 78);
    return;
  }
  const ReviewLine& l = review_->lines[line];
  std::string item;
  if (!l.match.proposals.empty()) {
    // A confirmed proposal is shown in preference to the one being browsed, so the row names the
    // item that Apply would mark.
    const size_t p = chosen_[line] >= 0 ? static_cast<size_t>(chosen_[line]) : shown_[line];
    const Proposal& prop = l.match.proposals[p];
    // Calling several items deposits relies on the matching grouping nothing else; items[0] needs
    // a proposal with at least one item.
    item = prop.items.size() > 1 ? std::to_string(prop.items.size()) + " deposits"
                                 : std::string(Trim(review_->items[prop.items[0]].ref));
  }
  SetColour(s_, line == cur_ ? s_.HILITE : s_.NORMAL);
  Say(s_, row, 1, line == cur_ ? ">" : " ");
  Say(s_, row, 3, DTOC(l.line.date, s_.date_style));
  SayPic(s_, row, 12, l.line.amount.Abs(), kAmountPicture);
  // The amount is shown without its sign, and this letter stands for it: C when negative,
  // otherwise D, zero included.
  Say(s_, row, 26, l.line.amount.IsNegative() ? "C" : "D");
  Say(s_, row, 29, Fit(l.line.text.empty() ? l.line.reference : l.line.text, 22));
  Say(s_, row, 52, Fit(StateOf(line), 9));
  Say(s_, row, 62, Fit(item, 16));
  SetColour(s_, s_.NORMAL);
}

void StatementImport::ShowDetail() {
  for (int row = 16; row <= 18; ++row) ClearRow(s_, row, 1, 78);
  // With no lines cur_ is 0 and points at nothing, so this return must come before
  // review_->lines[cur_].
  if (review_->lines.empty()) {
    Say(s_, 16, 2, "The statement has no lines");
    return;
  }
  const ReviewLine& l = review_->lines[cur_];
  SetColour(s_, s_.INFO);
  std::string ids;
  if (!l.line.cheque.empty()) ids += "Cheque " + l.line.cheque + "  ";
  if (!l.line.reference.empty()) ids += "Reference " + l.line.reference + "  ";
  if (!l.line.bank_id.empty()) ids += "Bank id " + l.line.bank_id;
  Say(s_, 18, 2, Fit(ids, 76));
  if (l.applied) {
    Say(s_, 16, 2, "Applied from an earlier import of this statement");
  } else if (l.match.proposals.empty()) {
    Say(s_, 16, 2, "No unpresented item matches this line");
  } else {
    const size_t p = chosen_[cur_] >= 0 ? static_cast<size_t>(chosen_[cur_]) : shown_[cur_];
    const Proposal& prop = l.match.proposals[p];
    std::string what = "Proposal " + std::to_string(p + 1) + " of " +
                       std::to_string(l.match.proposals.size()) + ": ";
    if (prop.items.size() == 1) {
      const UnpresentedItem& it = review_->items[prop.items[0]];
      what += std::string(ItemTableWord(it.table)) + " " + std::string(Trim(it.ref)) + " " +
              DTOC(it.date, s_.date_style) + " " + AmountText(it.amount.Abs()) + " " + it.narr;
    } else {
      Money sum;
      for (size_t i : prop.items) sum += review_->items[i].amount;
      what += std::to_string(prop.items.size()) + " deposits of " +
              DTOC(review_->items[prop.items[0]].date, s_.date_style) + ", together " +
              AmountText(sum);
    }
    Say(s_, 16, 2, Fit(what, 76));
    Say(s_, 17, 2,
        Fit(std::string(prop.confidence == Confidence::kSure ? "Sure: " : "Likely: ") + prop.reason,
            76));
  }
  SetColour(s_, s_.NORMAL);
}

// Counts anew from chosen_ each time, so there is no running total to keep in step. Since it
// clears row 21 first, callers also use it to remove a question answered there.
void StatementImport::ShowCounts() {
  int confirmed = 0, items = 0;
  for (size_t i = 0; i < chosen_.size(); ++i) {
    if (chosen_[i] < 0) continue;
    ++confirmed;
    items += static_cast<int>(review_->lines[i].match.proposals[chosen_[i]].items.size());
  }
  ClearBoxRow(s_, 21);
  SetColour(s_, s_.INFO);
  Say(s_, 21, 2,
      "Line " + std::to_string(review_->lines.empty() ? 0 : cur_ + 1) + " of " +
          std::to_string(review_->lines.size()) + "   Confirmed " + std::to_string(confirmed) +
          " line(s), " + std::to_string(items) + " item(s)");
  SetColour(s_, s_.NORMAL);
}

bool StatementImport::Confirm(size_t line, size_t p) {
  const std::vector<size_t>& wanted = review_->lines[line].match.proposals[p].items;
  for (size_t other = 0; other < chosen_.size(); ++other) {
    // The line itself is skipped, so it can move to another of its own proposals that shares an
    // item.
    if (other == line || chosen_[other] < 0) continue;
    for (size_t i : review_->lines[other].match.proposals[chosen_[other]].items) {
      if (std::find(wanted.begin(), wanted.end(), i) != wanted.end()) {
        ERRLST(s_, "Item confirmed for line " + std::to_string(other + 1) + " already");
        return false;
      }
    }
  }
  chosen_[line] = static_cast<int>(p);
  return true;
}

void StatementImport::ConfirmAllSure() {
  int n = 0;
  for (size_t i = 0; i < chosen_.size(); ++i) {
    const ReviewLine& l = review_->lines[i];
    // Only undecided lines are touched, so a refusal or a proposal picked by hand stands. When two
    // lines are sure of the same item the earlier one gets it, and `n` doesn't count the other.
    if (l.applied || chosen_[i] != kNone || !l.match.HasSure()) continue;
    if (Confirm(i, 0)) ++n;
  }
  ERRLST(s_, std::to_string(n) + " sure match(es) confirmed");
}

// Returns true only when the ledger was changed or there was nothing to change, and the
// reconciliation has run; Review then ends. On false the confirmations stay as they were.
bool StatementImport::Apply() {
  std::vector<Confirmation> confirmed;
  for (size_t i = 0; i < chosen_.size(); ++i) {
    if (chosen_[i] >= 0) confirmed.push_back({i, static_cast<size_t>(chosen_[i])});
  }
  // A closing balance alone is enough to go on: the list is then empty, and the reconciliation
  // still receives the amount.
  if (confirmed.empty() && !review_->closing) {
    ERRLST(s_, "Nothing confirmed");
    return false;
  }
  int items = 0;
  for (const Confirmation& c : confirmed) {
    items += static_cast<int>(review_->lines[c.line].match.proposals[c.proposal].items.size());
  }
  const bool yes = GETYN(s_, "Mark " + std::to_string(items) + " item(s) presented and reconcile");
  ShowCounts();
  if (!yes) return false;
  const ApplyOutcome done = ApplyConfirmations(s_, *review_, confirmed);
  if (!done.ok()) {
    ERRLST(s_, done.error);
    return false;
  }
  OpenReconciliation();
  // Said after the reconciliation has finished, because that draws screens of its own.
  ERRLST(s_, std::to_string(done.items) + " item(s) of the statement marked presented");
  return true;
}

// Collects an account for each unmatched line and makes one batch of them. Nothing is written
// before JournalFromLines, so Esc at any prompt abandons the whole journal.
void StatementImport::Journal() {
  std::vector<size_t> open;
  for (size_t i = 0; i < chosen_.size(); ++i) {
    const ReviewLine& l = review_->lines[i];
    // A line whose proposals are still undecided is held back: it could yet be confirmed, and
    // journaling it too would book it twice. Refusing it with R lets it in.
    if (!l.applied && chosen_[i] < 0 && (l.match.proposals.empty() || chosen_[i] == kRefused)) {
      open.push_back(i);
    }
  }
  if (open.empty()) {
    ERRLST(s_, "No unmatched lines: refuse a proposal (R) to journal its line");
    return;
  }
  int BATCHID = NextBatchNumber(s_);
  ClearBoxRow(s_, 21);
  Say(s_, 21, 2, "Journal batch number :");
  {
    Form form = NewForm(s_);
    form.Get(21, 25, BATCHID, "9999");
    if (form.Read() == kKeyEsc || BATCHID <= 0) return;
  }
  std::vector<JournalLine> lines;
  // The account given last is offered for the next line, so a run of similar lines needs only
  // Enter.
  std::string last = s_.accfmt.BLANKACC;
  for (size_t i : open) {
    // Moves the cursor to the line being asked about; when that is outside the window it becomes
    // the top row, so the user sees what the account is for.
    cur_ = i;
    if (cur_ < top_ || cur_ >= top_ + kListRows) top_ = cur_;
    for (size_t r = 0; r < static_cast<size_t>(kListRows); ++r) ShowRow(top_ + r);
    ShowDetail();
    ClearBoxRow(s_, 21);
    Say(s_, 21, 2, "Account for line " + std::to_string(i + 1) + " (blank: leave it out) :");
    std::string account = last;
    for (;;) {
      Form form = NewForm(s_);
      form.Get(21, 50, account, s_.accfmt.ACCMASK);
      if (form.Read() == kKeyEsc) return;
      ClearLineRow(s_, kMessageRow);
      // A field left blank equals BLANKACC, not an empty string. The line is left out and `last`
      // stays, so the next line is offered the earlier account again.
      if (account == s_.accfmt.BLANKACC) break;
      const std::string fault = JournalAccountFault(s_, COMACC(account));
      if (fault.empty()) {
        lines.push_back({i, COMACC(account)});
        last = account;
        break;
      }
      ERRLST(s_, fault);
    }
  }
  if (lines.empty()) {
    ERRLST(s_, "No line given an account");
    return;
  }
  if (!GETYN(s_, "Make open journal batch " + std::to_string(BATCHID) + " of " +
                     std::to_string(lines.size()) + " line(s)")) {
    return;
  }
  const JournalOutcome done = JournalFromLines(s_, *review_, BATCHID, lines);
  if (!done.ok()) {
    ERRLST(s_, done.error);
  } else {
    ERRLST(s_, "Journal batch " + std::to_string(BATCHID) + " made with " +
                   std::to_string(done.references) + " reference(s), open: close and post it");
  }
  // Relies on the references made being the first ones of `lines`, in order. Marked applied, these
  // lines can no longer be confirmed, refused or journaled in this review.
  for (int k = 0; k < done.references; ++k)
    review_->lines[lines[static_cast<size_t>(k)].line].applied = true;
}

void StatementImport::OpenReconciliation() {
  const std::string entered = s_.SCNID;
  // The reconciliation's own help and screen id while it runs.
  s_.SCNID = entered.empty() ? "G" : entered.substr(0, entered.size() - 1) + "G";
  MENUT(s_, UpperCp437(s_.CHK_ID) + "/DEPOSIT/DIRECT DEBIT RECONCILIATION - SETTING UP");
  Say(s_, 10, 33, "Please wait...");
  s_.keyboard.Refresh();
  BankReconciliation rec(s_);
  // The bank and the statement amount must be set before Run. Without a closing balance STATEAMT
  // keeps its initial value.
  rec.THEBANK = review_->bank;
  if (review_->closing) rec.STATEAMT = *review_->closing;
  rec.Run();
  s_.SCNID = entered;
}

// Handles one key per pass, then redraws what it changed. Returns true after a successful Apply
// and false when the user leaves.
bool StatementImport::Review() {
  DrawReview();
  const size_t count = review_->lines.size();
  for (;;) {
    const int key = s_.keyboard.Inkey(true);
    const size_t before = cur_;
    ClearLineRow(s_, kMessageRow);
    if (key == kKeyF1) {
      HELP(s_, "STMTIMP", 0, "");
      continue;
    }
    // Keys outside 1 to 127 become 0, which equals no command letter; small letters work like
    // capitals.
    const char c = key > 0 && key < 128 ? UpperAscii(static_cast<char>(key)) : 0;
    if (key == kKeyEsc || c == 'Q') {
      // The question is put only when a confirmation would be lost; refusals are dropped without
      // asking.
      const bool pending =
          std::any_of(chosen_.begin(), chosen_.end(), [](int p) { return p >= 0; });
      if (!pending || GETYN(s_, "Leave without applying what is confirmed")) return false;
      ShowCounts();
      continue;
    }
    // Without lines the code below would index an empty list and compute count - 1 from zero, so
    // only A is handled, for a statement that has just a closing balance.
    if (count == 0) {
      if (c == 'A' && Apply()) return true;
      continue;
    }
    if (key == kKeyDown && cur_ + 1 < count) ++cur_;
    if (key == kKeyUp && cur_ > 0) --cur_;
    if (key == kKeyPgDn) cur_ = std::min(count - 1, cur_ + kListRows);
    if (key == kKeyPgUp) cur_ = cur_ > static_cast<size_t>(kListRows) ? cur_ - kListRows : 0;
    if (key == kKeyHome) cur_ = 0;
    if (key == kKeyEnd) cur_ = count - 1;
    const ReviewLine& l = review_->lines[cur_];
    if (cur_ == before) {
      if ((c == 'C' || key == kKeyEnter) && !l.applied) {
        if (l.match.proposals.empty()) {
          ERRLST(s_, "Nothing to confirm on this line");
        } else {
          Confirm(cur_, shown_[cur_]);
        }
      } else if (c == 'R' && !l.applied) {
        // Also withdraws an earlier confirmation, which frees its items for another line.
        chosen_[cur_] = kRefused;
      } else if (c == 'N' && l.match.proposals.size() > 1 && chosen_[cur_] < 0) {
        // Goes round the proposals: with three, 0, 1, 2 and 0 again. A confirmed line must be
        // refused first, as its row shows the confirmed proposal.
        shown_[cur_] = (shown_[cur_] + 1) % l.match.proposals.size();
      } else if (c == 'S') {
        ConfirmAllSure();
        // This command can change many rows at once, so the whole screen is drawn again, as after
        // Apply and Journal, which put up questions or screens of their own.
        DrawReview();
        continue;
      } else if (c == 'A') {
        if (Apply()) return true;
        DrawReview();
        continue;
      } else if (c == 'J') {
        Journal();
        DrawReview();
        continue;
      }
    }
    if (cur_ < top_) top_ = cur_;
    if (cur_ >= top_ + kListRows) top_ = cur_ + 1 - kListRows;
    // After a move the old row must lose its marker and the window may have scrolled, so all rows
    // are drawn; otherwise the current row is enough.
    if (before < top_ || before >= top_ + kListRows || cur_ != before) {
      for (size_t i = 0; i < static_cast<size_t>(kListRows); ++i) ShowRow(top_ + i);
    } else {
      ShowRow(cur_);
    }
    ShowDetail();
    ShowCounts();
  }
}

}  // namespace kav
