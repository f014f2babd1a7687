// The helpers every printed report shares: the three-line page heading, the
// printer-ready test, the paged-or-continuous question and the numeric suffix
// of numbered names. Work files are erased with DELFILE (work_files.h).
#pragma once

#include <string>
#include <string_view>

#include "shell/session.h"

namespace kav {

// The fixed notice at the start of heading line 0: exactly 26 characters.
inline constexpr std::string_view kReportNotice = "Confidential - do not copy";

// Blanks before and after a centred text of `length` characters in a heading
// line: C = 26 - length / 2 and D = 29 - (length + 1) / 2, so C + length + D
// is 55. A text longer than 52 characters gets no blanks rather than fewer.
int HeadingLeadBlanks(int length);
int HeadingTrailBlanks(int length);

// Prints the page heading at print rows 0 to 2 (a form feed first when the
// printer is further down a page): the notice, COMNAME and "PAGE " `page`;
// the vendor, `title` and today's date; TASKID " date " TASKDATE, TITLE and
// the time of day. Prints through Say, so the device must be the printer.
// The caller counts the pages.
void PRTITLE(Session& s, std::string_view title, int page);

// The report title in row 1 of a printed page heading, as the readable copy
// of a job shows it: the text between the vendor's name and the date, wherever
// a left margin has moved them. A row without that heading gives its own
// text, blanks at its ends removed.
std::string PrintedReportTitle(std::string_view row);

// True, after "Printer not online or not connected" on the message line, when
// the printer is not ready (or after kSpoolDiskFull when the data directory's
// disk has no room for the spool); false, silently, when it is. Never waits.
bool NOPRINTER(Session& s);

// Asks "Paged or Continuous? (P/C)" on row 21, accepting only P or C (a letter
// is raised to a capital). True for P; Esc answers C.
bool GETPC(Session& s);

// n as text: one digit below 10, two from 10 to 99 (7 gives "7", 12 "12").
std::string MACEXT(int n);

}  // namespace kav
