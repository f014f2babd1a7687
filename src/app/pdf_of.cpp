/*
 * Resolves the name of a spooled job to its file, finds the ledger it belongs to and prints the
 * job's pages into a PDF with that ledger's control strings and paper. A ledger is opened only for
 * its settings, and the session on it has ended before the PDF is written.
 */
#include "app/pdf_of.h"

#include <system_error>

#include "app/command_login.h"
#include "app/startup.h"
#include "platform/storage/file_store.h"
#include "platform/storage/reader_lock.h"
#include "platform/terminal/headless_console.h"
#include "shell/printout_pdf_settings.h"
#include "shell/session.h"

namespace kav {
namespace fs = std::filesystem;

namespace {

// The new extension keeps the case of the old: KAV00012.txt gives KAV00012.prn, KAV00012.TXT gives
// KAV00012.PRN. Any other name has .PRN added to it whole.
fs::path JobFile(const std::string& job) {
  fs::path prn = job;
  const std::string ext = prn.extension().string();
  if (ext == ".TXT" || ext == ".txt" || ext == ".PRN" || ext == ".prn") {
    prn.replace_extension(ext == ".txt" || ext == ".prn" ? ".prn" : ".PRN");
  } else {
    prn += ".PRN";
  }
  std::error_code ec;
  if (!fs::is_regular_file(prn, ec)) RefuseCommand("no printout " + prn.string());
  return prn;
}

// The data directory whose "PRINTOUT" folder holds `prn`, when it has
// settings; empty otherwise.
std::string LedgerOf(const fs::path& prn) {
  // Made absolute first, as a bare file name has no parent folder to compare.
  const fs::path folder = fs::absolute(prn).parent_path();
  std::error_code ec;
  if (folder.filename() != "PRINTOUT") return "";
  const fs::path dir = folder.parent_path();
  return fs::exists(dir / "ENVIRON.DBF", ec) ? dir.string() : "";
}

}  // namespace

fs::path MakePdfOf(const std::string& job, const std::string& dir, std::optional<Paper> paper,
               std::unique_ptr<Clock> clock, const fs::path& pdf) {
  const fs::path prn = JobFile(job);
  const std::string ledger = dir.empty() ? LedgerOf(prn) : dir;
  PrinterCodes codes;
  Paper chosen = Paper::kA4;
  if (!ledger.empty()) {
    std::error_code ec;
    if (!fs::is_directory(ledger, ec)) RefuseCommand("data directory not found: " + ledger);
    // Protection and lock are declared before the session, so they are released after it.
    const WriteProtection protect(ledger);
    const ReaderLock lock = ReaderLock::Shared(ledger);
    // Opening the directory would roll back a change left half-made.
    RefuseChangeLeftHalfMade(ledger);
    Session s(ledger, std::make_unique<HeadlessConsole>(), std::move(clock));
    UsePrivateWorkDir(s);
    SETVER(s);
    s.USEPATH = ledger;
    INITIAL(s);
    codes = PrinterCodesOf(s);
    chosen = PaperOf(s);
  }
  WritePrintoutPdf({prn}, codes, paper.value_or(chosen), pdf);
  return ledger.empty() ? fs::absolute(prn).parent_path() : fs::path(ledger);
}

}  // namespace kav
