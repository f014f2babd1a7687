/*
 * Routes the procedures' output to the screen or the printer according to three session flags.
 * Positioned output goes to one device, chosen by device_printer, while line output can go to
 * both, under console_on and print_on. The two printer flags share a single print job, which
 * UpdateJob begins or ends whenever a setter changes one of them.
 */
#include "shell/console_io.h"

#include "platform/values/picture.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/printout_folder.h"

namespace kav {
namespace {

// Every job ends here, so the message line names each one once, whichever
// report or screen printed it. The cursor stays where it was: line output
// goes on below it.
void UpdateJob(Session& s, bool was_printing) {
  // The caller passes the state from before its change. If device and print are both switched on
  // and device then goes off, printing is still true and the job runs on until print goes off too.
  const bool printing = s.device_printer || s.print_on;
  if (printing && !was_printing) s.printer.BeginJob(PrinterControlStrings(s));
  if (!printing && was_printing && s.printer.EndJob()) {
    const int row = s.screen.cursor_row(), col = s.screen.cursor_col();
    ERRLST(s, PrintoutNotice(s));
    s.screen.MoveCursor(row, col);
  }
}

}  // namespace

void Say(Session& s, int row, int col, std::string_view text) {
  if (s.device_printer) {
    s.printer.Say(row, col, text);
  } else {
    s.screen.Say(row, col, text);
  }
}

void SayPic(Session& s, int row, int col, std::string_view text, std::string_view picture) {
  Say(s, row, col, TRANSFORM(text, picture));
}

void SayPic(Session& s, int row, int col, Money value, std::string_view picture) {
  Say(s, row, col, TRANSFORM(value, picture));
}

void SayPic(Session& s, int row, int col, double value, std::string_view picture) {
  Say(s, row, col, TRANSFORM(value, picture));
}

void SetColour(Session& s, std::string_view colour) { s.screen.SetColour(colour); }

void SetDevicePrinter(Session& s, bool on) {
  // Taken before the flag is assigned, as UpdateJob can see a job begin or end only by comparing
  // the old state with the new.
  const bool was = s.device_printer || s.print_on;
  s.device_printer = on;
  UpdateJob(s, was);
}

void SetPrintOn(Session& s, bool on) {
  const bool was = s.device_printer || s.print_on;
  s.print_on = on;
  UpdateJob(s, was);
}

void SetConsoleOn(Session& s, bool on) { s.console_on = on; }

void QOut(Session& s, std::string_view text) {
  if (s.console_on) {
    int row = s.screen.cursor_row() + 1;
    // On the last row there is no line below, so the screen moves up one and the text takes the
    // freed bottom row.
    if (row >= Screen::kRows) {
      s.screen.ScrollUp();
      row = Screen::kRows - 1;
    }
    s.screen.Say(row, 0, text);
  }
  if (s.print_on) {
    s.printer.NewLine();
    // Line output has no column of its own, so the left margin is written as spaces in front of
    // each line.
    if (s.printer.margin() > 0) s.printer.Write(std::string(s.printer.margin(), ' '));
    s.printer.Write(text);
  }
}

void Eject(Session& s) { s.printer.Eject(); }

Form NewForm(Session& s) {
  FormHooks hooks;
  // The hooks keep this pointer, so the session must outlive the form.
  Session* session = &s;
  hooks.help = [session](std::string_view field) { HELP(*session, "READ", 0, field); };
  hooks.message = [session](std::string_view text) { ERRLST(*session, text); };
  hooks.date_style = s.date_style;
  return Form(s.screen, s.keyboard, std::move(hooks));
}

}  // namespace kav
