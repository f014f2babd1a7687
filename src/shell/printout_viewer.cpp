/*
 * Shows one printout in a loop that redraws the whole screen, waits for a key and acts on it,
 * until Esc. Keys change only the viewer's state: the top line, the left column, the sought text
 * with its match, and the message; the next draw turns that state into rows. Scrolling and sliding
 * clamp their positions, so drawing starts from a place within the text. Searches move the same
 * positions, and the PDF command writes a file and leaves its outcome in the message.
 */
#include "shell/printout_viewer.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/printing/printout_pdf.h"
#include "platform/printing/printout_text.h"
#include "platform/terminal/keys.h"
#include "platform/values/error.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/help.h"
#include "shell/message_line.h"
#include "shell/printout_folder.h"
#include "shell/printout_pdf_settings.h"
#include "shell/screen_rows.h"

namespace kav {
namespace fs = std::filesystem;
namespace {

constexpr int kTextRows = 23;  // rows 0 to 22
constexpr int kWidth = Screen::kCols;
constexpr int kSideStep = 40;  // half a screen: a 132-column page in two steps
constexpr int kFindWidth = 40;
constexpr std::string_view kFindLabel = "Find: ";

struct Match {
  size_t line;
  size_t col;
};

class PrintoutViewer {
 public:
  PrintoutViewer(Session& s, const PrintoutJob& job) : s_(s), job_(job), text_(job.file) {}

  void Run() {
    for (;;) {
      Draw();
      const int key = s_.keyboard.Inkey(true);
      if (key == kKeyEsc) return;
      Act(key);
    }
  }

 private:
  size_t LastTop() const {
    // The test comes before the subtraction because the sizes are unsigned: 50 lines give a last
    // top of 27, while 23 lines or fewer give 0 instead of wrapping round.
    return text_.lines() > kTextRows ? text_.lines() - kTextRows : 0;
  }
  size_t LastLeft() const { return text_.width() > kWidth ? text_.width() - kWidth : 0; }

  void ScrollTo(size_t top) { top_ = std::min(top, LastTop()); }
  void ScrollBy(long rows) {
    // Worked out signed, so that a step above the first row becomes negative and is set to 0;
    // unsigned it would wrap and jump to the end.
    const long top = static_cast<long>(top_) + rows;
    ScrollTo(top < 0 ? 0 : static_cast<size_t>(top));
  }
  void SlideBy(int cols) {
    const int left = static_cast<int>(left_) + cols;
    // On a 132-column page the last left column is 52, so two steps right go from 0 to 40 and then
    // to 52, not 80.
    left_ = std::min(static_cast<size_t>(std::max(left, 0)), LastLeft());
  }

  void Act(int key) {
    switch (key) {
      case kKeyUp: ScrollBy(-1); break;
      case kKeyDown: ScrollBy(1); break;
      case kKeyPgUp: ScrollBy(-kTextRows); break;
      case kKeyPgDn: ScrollBy(kTextRows); break;
      case kKeyHome: ScrollTo(0); break;
      case kKeyEnd: ScrollTo(LastTop()); break;
      case kKeyLeft: SlideBy(-kSideStep); break;
      case kKeyRight: SlideBy(kSideStep); break;
      case kKeyF1: HELP(s_, "PRVIEW", 0, "KEY"); break;
      // The find and PDF commands return at once to keep the message they have just set; the
      // movement keys and help break out of the switch and clear it. An unknown key leaves the
      // message standing.
      case '/': AskAndFind(); return;
      case 'n':
      case 'N': FindAgain(); return;
      case 'p':
      case 'P': SavePdf(); return;
      default: return;
    }
    message_.clear();
  }

  void AskAndFind() {
    SetColour(s_, s_.NORMAL);
    ClearLineRow(s_, kMessageRow);
    s_.screen.Say(kMessageRow, 0, kFindLabel);
    std::string typed(kFindWidth, ' ');
    Form form = NewForm(s_);
    form.Get(kMessageRow, static_cast<int>(kFindLabel.size()), typed);
    const int key = form.Read();
    message_.clear();
    const std::string wanted(Trim(typed));
    // Esc or a blank field keeps the earlier text and its match, so "n" still repeats the former
    // search.
    if (key == kKeyEsc || wanted.empty()) return;
    wanted_ = wanted;
    Find(top_);
  }

  void FindAgain() {
    if (wanted_.empty()) {
      message_ = "Press / to give a text to find";
      return;
    }
    Find(match_ ? match_->line + 1 : top_);
  }

  // The job as a PDF of its pages, "KAVnnnnn.PDF" in the user's own
  // printout folder (the job's folder when there is none), named on the
  // message line.
  void SavePdf() {
    fs::path folder = UserPrintoutFolder(s_);
    if (folder.empty()) folder = job_.file.parent_path();
    const fs::path pdf = folder / (job_.name + ".PDF");
    try {
      MakePrivateFolder(folder);
      // The PDF is made from the job's .PRN file beside the readable copy, not from the text on
      // the screen.
      const fs::path prn = fs::path(job_.file).replace_extension(".PRN");
      WritePrintoutPdf({prn}, PrinterCodesOf(s_), PaperOf(s_), pdf);
      message_ = FittedNotice("Saved as ", ShownPath(pdf));
    } catch (const KavError& e) {
      message_ = FailureLine("Cannot save the PDF: ", e);
    }
  }

  // `lead` and then `text`, the start of `text` cut to fit the message line.
  static std::string FittedNotice(std::string_view lead, std::string text) {
    const size_t room = kMessageWidth - lead.size();
    // The end of the path is kept, as it holds the file name. With a 79-character line and the 9
    // characters of "Saved as ", 70 remain: a longer path becomes "..." and its last 67
    // characters.
    if (text.size() > room) text = "..." + text.substr(text.size() - (room - 3));
    return std::string(lead) + text;
  }

  // The first line from `from` on holding the text, going on from the top
  // when the end is reached.
  void Find(size_t from) {
    const std::string wanted = UpperCp437(wanted_);
    const size_t count = text_.lines();
    // Each line is tried once, the starting line first. An empty text skips the loop, so the
    // remainder by zero is never reached.
    for (size_t step = 0; step < count; ++step) {
      const size_t line = (from + step) % count;
      const size_t col = UpperCp437(text_.Line(line)).find(wanted);
      if (col == std::string::npos) continue;
      Show({line, col});
      message_ = from + step >= count ? "Found from the top: " + wanted_ : std::string();
      return;
    }
    // Dropping the match removes the old highlight and makes the next "n" start from the top row
    // on the screen.
    match_.reset();
    message_ = "Not found: " + wanted_;
  }

  // The match on the top row (or as near as the last screen allows), and
  // across far enough for all of it to show.
  void Show(Match match) {
    match_ = match;
    ScrollTo(match.line);
    const size_t end = match.col + wanted_.size();
    // The view moves sideways only when part of the match is out of sight, and then leaves up to
    // 20 columns before it. A 5-character match at column 100 of a 132-column page asks for left
    // column 80, is held to 52, and shows at screen column 48.
    if (match.col < left_ || end > left_ + kWidth) {
      left_ = std::min(match.col > kSideStep / 2 ? match.col - kSideStep / 2 : 0, LastLeft());
    }
  }

  void Draw() {
    const Colour saved = s_.screen.colour();
    SetColour(s_, s_.NORMAL);
    const uint8_t normal = s_.screen.colour().standard;
    const uint8_t marked = s_.screen.colour().enhanced;
    for (int row = 0; row < kTextRows; ++row) {
      const size_t line = top_ + static_cast<size_t>(row);
      const std::string all = text_.Line(line);
      // The length test is needed because substr throws when it starts past the end of a line, as
      // it would on a short line after sliding right.
      const std::string shown = Padded(left_ < all.size() ? all.substr(left_) : "", kWidth);
      s_.screen.Write(row, 0, shown, normal);
      if (match_ && match_->line == line) Mark(row, marked);
    }
    SetColour(s_, s_.ERRCOL);
    s_.screen.Write(kMessageRow, 0, Padded(message_, kWidth - 1), s_.screen.colour().standard);
    SetColour(s_, s_.INFO);
    s_.screen.Write(kStatusRow, 0, StatusLine(), s_.screen.colour().standard);
    s_.screen.SetColour(saved);
  }

  void Mark(int row, uint8_t attr) {
    for (size_t i = 0; i < wanted_.size(); ++i) {
      const size_t col = match_->col + i;
      // After sliding, a match may lie partly or wholly off the screen, so each column is tested
      // by itself.
      if (col < left_ || col >= left_ + kWidth) continue;
      const int at = static_cast<int>(col - left_);
      // Only the attribute changes. The character is read back from the screen, so the row must be
      // written before it is marked.
      s_.screen.Put(row, at, s_.screen.At(row, at).ch, attr);
    }
  }

  // " KAV00012  TRIAL BALANCE ...   Col 41  Page 2 of 5  / Find  Esc Back"
  std::string StatusLine() const {
    std::string right;
    if (text_.width() > static_cast<size_t>(kWidth)) right += "Col " + std::to_string(left_ + 1) + "  ";
    const int page = text_.pages() == 0 ? 0 : text_.PageOf(top_) + 1;
    right += "Page " + std::to_string(page) + " of " + std::to_string(text_.pages());
    right += "  / Find  P PDF  Esc Back ";
    std::string left = " " + job_.name + "  " + job_.title;
    const size_t room = kWidth - 1 - right.size();
    // The title gives way when space is short, so that the page number and the keys stay readable.
    if (left.size() > room) left.resize(room);
    return Padded(left, room) + " " + right;
  }

  Session& s_;
  const PrintoutJob& job_;
  PrintoutText text_;
  size_t top_ = 0;
  size_t left_ = 0;
  std::string wanted_;
  // The sought text is replaced only just before a search, which sets or clears the match, so a
  // match always belongs to the present text and its length can be used for marking.
  std::optional<Match> match_;
  std::string message_;
};

}  // namespace

void ViewPrintout(Session& s, const PrintoutJob& job) {
  const std::string screen_id = s.SCNID;
  s.SCNID = "PRVIEW";
  s.screen.SetCursorShape(CursorShape::kHidden);
  PrintoutViewer(s, job).Run();
  s.SCNID = screen_id;
}

}  // namespace kav
