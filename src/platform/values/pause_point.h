// A point in a long stretch of work that reads none of the ledger's tables
// (a printout's readable copy written, a PDF drawn, a workbook zipped): a
// reader of the ledger that holds the readers' lock may let a waiting change
// through here (storage/stepped_reader.h installs what it does). Per thread;
// a test of one pointer when nothing is installed.
#pragma once

namespace kav {

class PauseHandler {
 public:
  virtual ~PauseHandler() = default;
  virtual void AtPause() = 0;
};

// Makes `handler` (or none, for nullptr) this thread's; returns the one
// installed before, to be put back when `handler` ends.
PauseHandler* SetPauseHandler(PauseHandler* handler);

// Calls this thread's handler, if any. Never throws a report's error: what a
// change let through here spoils is found at the next read of a table.
void PausePoint();

}  // namespace kav
