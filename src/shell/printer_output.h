// Output switched to the printer for the length of one report: back on the
// screen when the report ends, even when it stops on an error.
#pragma once

#include "platform/values/error.h"
#include "shell/console_io.h"
#include "shell/session.h"

namespace kav {

class PrinterOutput {
 public:
  // Switches Say to the printer; the print job starts with the first byte.
  explicit PrinterOutput(Session& s) : s_(s) { SetDevicePrinter(s_, true); }
  // Back on the screen; a failure to end the job is not reported from here,
  // as the error that stopped the report is the one to report.
  ~PrinterOutput() {
    if (!s_.device_printer) return;
    try {
      SetDevicePrinter(s_, false);
    } catch (const KavError&) {
    }
  }
  PrinterOutput(const PrinterOutput&) = delete;
  PrinterOutput& operator=(const PrinterOutput&) = delete;

  // Ends the job and goes back to the screen. Throws KavError (kDos) when the
  // spool cannot be written.
  void Close() { SetDevicePrinter(s_, false); }

 private:
  Session& s_;
};

}  // namespace kav
