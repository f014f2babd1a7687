/*
 * Builds the three heading lines at the top of a printed report page, recovers a title from such a
 * line, and handles the printer test and paging question. PRTITLE passes each line through
 * HeadingLine, whose fixed left width and 55-column centre keep the lines aligned.
 * PrintedReportTitle relies on heading row 1 keeping its order: vendor, title, then date.
 */
#include "shell/report_page.h"

#include <algorithm>
#include <string>

#include "platform/terminal/keys.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/native_console.h"
#include "shell/screen_rows.h"

namespace kav {
namespace {

constexpr int kLeftWidth = 26;
constexpr std::string_view kVendor = "Quillborne Enterprises Ltd";
// HeadingLine does not pad its left part, so a notice or vendor of another length would shift the
// centre text of its line against the others.
static_assert(kReportNotice.size() == kLeftWidth);
static_assert(kVendor.size() == kLeftWidth);

// One heading line: the left and right parts in compressed pitch, the centre
// text between its blanks, wrapped in its own print strings.
std::string HeadingLine(const Session& s, std::string_view left, std::string_view centre_on,
                        std::string_view centre, std::string_view centre_off,
                        std::string_view right) {
  const int length = static_cast<int>(centre.size());
  std::string line = s.PBLK + s.PCOM;
  line += left;
  line += s.XPCOM;
  line.append(static_cast<size_t>(HeadingLeadBlanks(length)), ' ');
  line += centre_on;
  line += centre;
  line += centre_off;
  line.append(static_cast<size_t>(HeadingTrailBlanks(length)), ' ');
  line += s.PCOM;
  line += right;
  line += s.XPCOM;
  return line;
}

}  // namespace

// The clamp at 0 matters because HeadingLine casts the count to size_t, where a negative number
// would become huge. A 13-character title gets 26 - 6 = 20 blanks before it and 29 - 7 = 22 after.
int HeadingLeadBlanks(int length) { return std::max(0, 26 - length / 2); }

int HeadingTrailBlanks(int length) { return std::max(0, 29 - (length + 1) / 2); }

void PRTITLE(Session& s, std::string_view title, int page) {
  const std::string task_left =
      Padded(s.TASKID + " date " + s.TASKDATE + std::string(9, ' '), kLeftWidth);
  Say(s, 0, 0, HeadingLine(s, kReportNotice, s.PBOLD, s.COMNAME, s.XPBOLD, "PAGE " + STR(page, 4)));
  Say(s, 1, 0,
      HeadingLine(s, kVendor, s.PBOLD, title, s.XPBOLD,
                  " " + DTOC(s.clock->Today(), s.date_style)));
  Say(s, 2, 0, HeadingLine(s, task_left, s.PGRN, s.TITLE, s.PBLK, " " + s.clock->TimeOfDay()));
}

std::string PrintedReportTitle(std::string_view row) {
  const size_t vendor = row.find(kVendor);
  if (vendor == std::string_view::npos) return std::string(Trim(row));
  // The date is the last word of the row, one blank after the title's blanks.
  const std::string_view rest = Trim(row.substr(vendor + kVendor.size()));
  // Titles may contain blanks, so the split is at the last one: "Trial Balance   31/01/26" gives
  // "Trial Balance". A single remaining word gives an empty title.
  const size_t date = rest.find_last_of(' ');
  if (date == std::string_view::npos) return {};
  return std::string(Trim(rest.substr(0, date)));
}

bool NOPRINTER(Session& s) {
  if (ISPRINTER(s)) return false;
  // A printer that is fine behind a spool with no room says the disk is full.
  ERRLST(s, s.printer.last_status() == SpoolStatus::kDiskFull ? kSpoolDiskFull
                                                              : "Printer not online or not connected");
  return true;
}

bool GETPC(Session& s) {
  static constexpr std::string_view kQuestion = "Paged or Continuous? (P/C)";
  ClearBoxRow(s, kQuitRow);
  s.screen.Say(21, 2, kQuestion);
  const int col = 2 + static_cast<int>(kQuestion.size());
  std::string answer = " ";
  Form form = NewForm(s);
  form.Get(21, col, answer, "!").Valid([&answer] { return answer == "P" || answer == "C"; });
  form.Read();
  // After Esc the answer may still be blank or hold a P, so C is stored and redrawn before the
  // comparison below.
  if (form.last_key() == kKeyEsc) {
    answer.assign(1, 'C');
    s.screen.Say(21, col, answer);
  }
  return answer == "P";
}

std::string MACEXT(int n) { return std::to_string(n); }

}  // namespace kav
