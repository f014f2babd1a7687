// A ready ledger without a session, for the tests of the ledger layer: the
// delivered files laid down in a temporary directory removed afterwards,
// every ledger table created from its template, and a system record with a
// calendar of twelve calendar months from 1 January 2026 (period 1 open:
// SYSUPDATE 31/12/25, SYSLPDATE 31/01/26). The session's fixture
// (ledger_fixture.h) lays down the same ledger. Header-only.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ledger/books.h"
#include "ledger/delivered.h"
#include "ledger/ledger_tables.h"
#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/date.h"

namespace kav {

// The ledger a fixture lays down; `today` and `colour` are the session's.
struct LedgerOptions {
  Date today = Date::FromYmd(2026, 1, 15);
  Calendar cal{Date::FromYmd(2026, 1, 1), 0, "M", 12};
  int open_period = 1;  // SYSLPDATE = PEREND(open_period)
  std::string title = "Test Productions";
  bool colour = true;
};

// Lays the ledger of `o` down in the empty folder of `books`: the delivered
// files, the tables of COUNTRY and the system record; `books` takes the
// calendar. Throws std::runtime_error when the files cannot be laid down.
inline void LayDownLedger(Books& books, const LedgerOptions& o, std::string_view COUNTRY) {
  const LayDownResult laid = LayDownDataDirectory(books.dir.root());
  if (!laid.ok) throw std::runtime_error("lay-down failed: " + laid.message);
  CreateLedgerTables(books.dir, books.files, COUNTRY);

  SystemRecord rec;
  rec.SYSID = books.PROJID;
  rec.SYSTITLE = o.title;
  rec.SYSMAXPER = o.cal.MAXPERIODS;
  rec.SYSFIRSTPD = o.cal.FIRSTDATE;
  rec.SYSPERSIZE = o.cal.PERSIZE;
  rec.SYSPERTYPE = o.cal.PERTYPE;
  rec.SYSUPDATE = PERBEGIN(o.cal, o.open_period) - 1;
  rec.SYSLPDATE = PEREND(o.cal, o.open_period);
  Table system = Table::Open(books.dir, books.files.SYSFILE);
  system.AppendBlank();
  rec.WriteTo(system);
  books.cal = o.cal;
}

// The system record of `books` as stored now.
inline SystemRecord StoredSystemRecord(const Books& books) {
  Table system = Table::Open(books.dir, books.files.SYSFILE);
  LocateSystemRecord(system, books.PROJID);
  return SystemRecord::Read(system);
}

class BooksFixture {
 public:
  BooksFixture() : BooksFixture(DefaultOptions()) {}
  explicit BooksFixture(const LedgerOptions& o) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kav-books-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    dir_ = pattern;
    books_ = std::make_unique<Books>(dir_);
    // The audit trail's records on a fixed clock, so two runs write the same.
    books_->actor = [today = o.today] {
      const std::string ymd = today.Dtos();
      return AuditActor{
          0, "", today,
          ymd.substr(0, 4) + "-" + ymd.substr(4, 2) + "-" + ymd.substr(6) + " 10:30:00"};
    };
    LayDownLedger(*books_, o, "01");
  }
  ~BooksFixture() {
    books_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  BooksFixture(const BooksFixture&) = delete;
  BooksFixture& operator=(const BooksFixture&) = delete;

  Books& books() { return *books_; }
  const std::filesystem::path& dir() const { return dir_; }
  SystemRecord System() { return StoredSystemRecord(*books_); }

 private:
  // Not a default argument: GCC 12 warns falsely on the destruction of a
  // defaulted options temporary.
  static LedgerOptions DefaultOptions() { return {}; }

  std::filesystem::path dir_;
  std::unique_ptr<Books> books_;
};

}  // namespace kav
