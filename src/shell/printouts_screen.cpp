/*
 * Lists the session's printouts and opens the chosen one in the viewer. The folder is read once,
 * when the screen object is built, and the loop then redraws the list before each key. Two indexes
 * carry the state: the chosen job and the first job shown, which moves only as far as needed to
 * keep the choice in sight. The entry function saves the caller's screen, colour, cursor shape and
 * screen id before anything is drawn and puts them back at the end.
 */
#include "shell/printouts_screen.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/terminal/keys.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/printout_folder.h"
#include "shell/printout_jobs.h"
#include "shell/printout_viewer.h"
#include "shell/screen_rows.h"

namespace kav {
namespace {

constexpr int kHeadRow = 6;
constexpr int kFirstRow = 7;
constexpr int kRows = 12;  // rows 7 to 18
constexpr int kNameCol = 2;
constexpr int kTitleCol = 12;
constexpr int kTitleWidth = 40;
constexpr int kDateCol = 54;
constexpr int kTimeCol = 64;
constexpr int kPagesCol = 70;

// When a job was written, on this machine's clock: the date in the session's
// style and the time as hh:mm.
std::string WrittenAt(const Session& s, std::filesystem::file_time_type written) {
  const auto system = std::chrono::file_clock::to_sys(written);
  const time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(system));
  struct tm local {};
  if (localtime_r(&seconds, &local) == nullptr) return {};
  // Each remainder takes at most three characters, sign included, so two of them with the colon
  // and the closing zero always fit in 8 bytes.
  char time_of_day[8];
  std::snprintf(time_of_day, sizeof time_of_day, "%02d:%02d", local.tm_hour % 100,
                local.tm_min % 100);
  const Date date = Date::FromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // The date is padded to 10 columns, the distance from 54 to 64, which sets the time under its
  // heading.
  return Padded(DTOC(date, s.date_style), kTimeCol - kDateCol) + time_of_day;
}

// The folder as the bookkeeper knows it: "PRINTOUT" of the data directory,
// or the full path of the user's own folder.
std::string FolderName(const Session& s, const std::filesystem::path& folder) {
  if (folder == s.dir.Resolve("PRINTOUT")) return "PRINTOUT";
  return folder.string();
}

class PrintoutsScreen {
 public:
  explicit PrintoutsScreen(Session& s)
      : s_(s), folder_(PrintoutsFolder(s)), jobs_(ListPrintouts(folder_)) {}

  void Run() {
    DrawFrame();
    for (;;) {
      DrawList();
      const int key = s_.keyboard.Inkey(true);
      if (key == kKeyEsc) return;
      if (key == kKeyEnter && !jobs_.empty()) {
        ViewPrintout(s_, jobs_[chosen_]);
        // The viewer draws over the whole screen, so the frame has to be drawn again; the choice
        // and the scroll position are kept.
        DrawFrame();
        continue;
      }
      if (key == kKeyF1) HELP(s_, "PRINTS", 0, "KEY");
      Move(key);
    }
  }

 private:
  void Move(int key) {
    // With no jobs the last index would be -1, and clamp must not be given an upper bound below
    // its lower one.
    if (jobs_.empty()) return;
    const long last = static_cast<long>(jobs_.size()) - 1;
    long at = static_cast<long>(chosen_);
    switch (key) {
      case kKeyUp: --at; break;
      case kKeyDown: ++at; break;
      case kKeyPgUp: at -= kRows; break;
      case kKeyPgDn: at += kRows; break;
      case kKeyHome: at = 0; break;
      case kKeyEnd: at = last; break;
      default: return;
    }
    chosen_ = static_cast<size_t>(std::clamp(at, 0L, last));
    if (chosen_ < first_) first_ = chosen_;
    // Scrolls down just enough to put the choice on the bottom row: with the list at job 0,
    // choosing index 12 makes index 1 the first shown, so rows hold 1 to 12.
    if (chosen_ >= first_ + kRows) first_ = chosen_ - kRows + 1;
  }

  void DrawFrame() {
    MENUT(s_, "PRINTOUTS");
    s_.screen.SetCursorShape(CursorShape::kHidden);
    s_.screen.Say(kHeadRow, kNameCol, "Job");
    s_.screen.Say(kHeadRow, kTitleCol, "Report");
    s_.screen.Say(kHeadRow, kDateCol, "Date");
    s_.screen.Say(kHeadRow, kTimeCol, "Time");
    s_.screen.Say(kHeadRow, kPagesCol + 1, "Pages");
    s_.screen.Say(20, 3, "Up/Down, PgUp/PgDn to choose    Enter to read    F1 Help");
    s_.screen.Say(21, 3, Padded("In " + FolderName(s_, folder_), 60));
    SetColour(s_, s_.HILITE);
    s_.screen.Say(21, 64, "ESC to QUIT");
    SetColour(s_, s_.NORMAL);
    ClearLineRow(s_, kMessageRow);
    if (jobs_.empty()) ERRLST(s_, "No printouts yet: reports printed from the menus are kept here");
  }

  void DrawList() {
    SetColour(s_, s_.NORMAL);
    const Colour colour = s_.screen.colour();
    for (int row = 0; row < kRows; ++row) {
      const size_t i = first_ + static_cast<size_t>(row);
      // Rows past the last job are written as blanks, which clears whatever stood there.
      std::string line(Screen::kCols - 2, ' ');
      if (i < jobs_.size()) line = Entry(jobs_[i]);
      const bool chosen = i == chosen_ && i < jobs_.size();
      s_.screen.Write(kFirstRow + row, 1, line, chosen ? colour.enhanced : colour.standard);
    }
  }

  // One row from column 1 to 78.
  std::string Entry(const PrintoutJob& job) const {
    // The line starts at screen column 1, so one blank puts the name at column 2. The padded parts
    // of 10, 42 and 16 then bring the title to column 12, the date to 54 and the page count to 70.
    std::string line = " " + Padded(job.name, kTitleCol - kNameCol);
    line += Padded(job.title, kTitleWidth) + "  ";
    line += Padded(WrittenAt(s_, job.written), kPagesCol - kDateCol);
    line += STR(job.pages, 6) + "  ";
    return Padded(line, Screen::kCols - 2);
  }

  Session& s_;
  // Must stay declared before the job list: members are initialised in this order, and the list is
  // read from this folder.
  std::filesystem::path folder_;
  std::vector<PrintoutJob> jobs_;
  size_t chosen_ = 0;
  size_t first_ = 0;
};

}  // namespace

void ShowPrintouts(Session& s) {
  const Screen::Image saved = s.screen.Save();
  const Colour colour = s.screen.colour();
  const CursorShape cursor = s.screen.cursor_shape();
  const std::string screen_id = s.SCNID;
  s.SCNID = "PRINTS";
  PrintoutsScreen(s).Run();
  s.SCNID = screen_id;
  s.screen.Restore(saved);
  // The frame, the list and the viewer change the colour and hide the cursor, so both are put back
  // along with the image.
  s.screen.SetColour(colour);
  s.screen.SetCursorShape(cursor);
}

}  // namespace kav
