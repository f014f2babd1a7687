// One working session: the console, screen, keyboard, printer, clock and data
// directory, and the public variables every procedure shares. Passed by
// reference to every procedure; there are no globals.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/values/clock.h"
#include "platform/terminal/console.h"
#include "platform/storage/data_dir.h"
#include "platform/values/date.h"
#include "platform/terminal/keyboard.h"
#include "platform/printing/printer.h"
#include "platform/terminal/screen.h"
#include "ledger/books.h"

namespace kav {

class ReportRows;

// The session is the Books of the ledger it has open (dir, work_dir, files,
// PROJID, cal, accfmt), which the ledger layer's operations take, and all
// that the screens add around them.
struct Session : Books {
  // The console and the clock are owned by the session; `data_dir` is the
  // ledger's folder (the printer spools into its "PRINTOUT").
  Session(std::filesystem::path data_dir, std::unique_ptr<Console> console_in,
          std::unique_ptr<Clock> clock_in);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // ---- Services ----------------------------------------------------------
  // (dir and work_dir are the Books'; work_dir becomes a private folder
  // through UsePrivateWorkDir.)
  std::unique_ptr<Console> console;
  std::unique_ptr<Clock> clock;
  Screen screen;
  Keyboard keyboard;
  Printer printer;
  // Folders searched, in order, for help and introduction texts: the current
  // directory, the data directory, the installed data folder of the program.
  std::vector<std::filesystem::path> text_dirs;
  // Where the budgeting product's interface folder "ZEPH" is looked for when
  // a new ledger imports its budget: the root of the file system.
  std::filesystem::path interface_root = "/";
  // The user's own printout folders, one per data directory beneath it, for
  // a ledger whose own "PRINTOUT" cannot be written (printout_folder.h):
  // ~/.local/share/kav/PRINTOUT; empty when there is no home folder.
  std::filesystem::path user_printout_root;
  // Where output goes: say to the printer instead of the screen; line output
  // to the printer; line output to the screen (console_io.h).
  bool device_printer = false;
  bool print_on = false;
  bool console_on = true;
  // Where a report also hands its printed lines as rows of values
  // (report_rows.h); none in the program, whose reports go to paper only.
  ReportRows* rows = nullptr;

  // ---- Product constants ---------------------------------------------------
  std::string TASKID = "KAV";
  std::string TASKTITLE = "KAV GENERAL LEDGER";
  std::string TASKVER = "1.0.0";
  // Two blanks, a double horizontal line, two double right angle quotes, a blank.
  std::string PROMPT = "  \xCD\xAF\xAF ";
  std::string COUNTRY = "01";
  int MAXPER = 99;

  // ---- Screen and session variables ----------------------------------------
  std::string NORMAL = "W/N,N/W,N";
  std::string INFO = "W+/N,N/W,N";
  std::string HILITE = "W+/N,N/W,N";
  std::string TITCOL = "W+/N,N/W,N";
  std::string ERRCOL = "W+/N,N/W,N";
  std::string GETCOL = "N/W,N/W,0";
  std::string TITLE;
  std::string SCNID;
  std::string OPT = " ";
  int FUNCTIONKE = 0;
  std::string WINDOW;
  std::string ACTION;
  std::string ACCESS;
  // Who logged in: the record number of the user's slot in the password
  // table, 0 for the manager (and before log-in). The typed password itself is
  // never kept; only its salted hash is stored.
  uint32_t PWORD = 0;
  std::string USEPATH;
  std::string TASKDATE;  // the session date as text in the date style
  std::string CHK_ID = "Check";
  bool READONLY = false;
  bool EOPOK = false;

  // ---- Settings (the settings table and the printer list) -----------------
  std::string SYSFILE = "SYSTEM";
  std::string ENVIRON = "ENVIRON";
  bool BRIT = true;
  DateStyle date_style = DateStyle::kDayMonth;  // the style DTOC/CTOD use
  int PRTTYPE = 0;
  int PAGELEN = 66;
  std::string COMNAME;
  std::string SDOLLAR = "$";
  std::string PBLK, PRED, PGRN, PBLU, PCOM, PEXP, PBOLD, XPCOM, XPEXP, XPBOLD, PDOLLAR;

  // ---- Ledger state (and the Books') ---------------------------------------
  int CURPERIOD = 1;      // the period of the session date
};

// The control strings of the chosen printer (PBLK ... XPBOLD), the ones the
// readable copy of a print job leaves out. PDOLLAR is printable text and stays.
std::vector<std::string> PrinterControlStrings(const Session& s);

// Makes work_dir a private temporary folder, removed with the session; does
// nothing when it is one already. Throws KavError when none can be made.
void UsePrivateWorkDir(Session& s);

}  // namespace kav
