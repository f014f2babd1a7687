// A ready ledger for tests with a session: the ledger of books_fixture.h
// (LayDownLedger) laid down in the session's temporary directory. The
// session date (15/01/26) lies in the open period and the user is the
// manager.
// Header-only so that the tests of every layer can use it.
#pragma once

#include <string>

#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "shell/session_fixture.h"
#include "support/books_fixture.h"

namespace kav {

class LedgerFixture : public SessionFixture {
 public:
  // The default ledger. (Not a default argument: GCC 12 warns falsely on the
  // destruction of a defaulted options temporary.)
  LedgerFixture() : LedgerFixture(DefaultOptions()) {}
  explicit LedgerFixture(LedgerOptions o)
      : SessionFixture(o.today, "10:30:00", o.colour), options_(o) {
    Session& ss = s();
    LayDownLedger(ss, o, ss.COUNTRY);
    ss.TITLE = o.title;
    ss.CURPERIOD = WHATPER(o.cal, o.today);
    ss.ACCESS = std::string(34, 'W');
    ss.ACTION.assign(1, 'W');  // not = "W": GCC 12 warns falsely on that
    ss.READONLY = false;
  }

  const LedgerOptions& options() const { return options_; }

  // The system record as stored now.
  SystemRecord System() { return StoredSystemRecord(s()); }

 private:
  static LedgerOptions DefaultOptions() { return {}; }
  LedgerOptions options_;
};

}  // namespace kav
