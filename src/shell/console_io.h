// Output of the procedures on the session's devices: say at a row and column
// (on the screen, or on the printer while the device is the printer), line
// output, the colour, and entry forms wired to the session's help, message
// line and date style.
#pragma once

#include <string_view>

#include "platform/terminal/form.h"
#include "platform/values/money.h"
#include "shell/session.h"

namespace kav {

// Say at (row, col): the screen in the current colour, or the printer.
void Say(Session& s, int row, int col, std::string_view text);
// Say under a display picture (TRANSFORM).
void SayPic(Session& s, int row, int col, std::string_view text, std::string_view picture);
void SayPic(Session& s, int row, int col, Money value, std::string_view picture);
void SayPic(Session& s, int row, int col, double value, std::string_view picture);

// The console colour becomes the colour string (applied over the current one).
void SetColour(Session& s, std::string_view colour);

// Say goes to the printer (true) or the screen. A print job runs from the
// first of device and print switched on until both are off again; the end of
// a job that printed something is said on the message line (PrintoutNotice).
void SetDevicePrinter(Session& s, bool on);
// Line output to the printer on or off.
void SetPrintOn(Session& s, bool on);
// Line output to the screen on or off (off while a test page is printed).
void SetConsoleOn(Session& s, bool on);
// Line output: a new line, then the text, on the screen and/or the printer.
void QOut(Session& s, std::string_view text);
// A form feed on the printer.
void Eject(Session& s);

// A form on the session's screen and keyboard: F1 calls HELP, refusals go to
// the message line, dates in the session's style.
Form NewForm(Session& s);

}  // namespace kav
