/*
 * Loads the installation's settings into the session and lets the user change the currency symbol.
 * ENVIRN names the tables first, then reads the settings record, then derives what depends on it:
 * GETCOL from NORMAL, the printer's control strings from PRTTYPE and the date style from BRIT.
 * CHGENV writes its one field through AuditedWrite, so the change is also in the audit trail.
 */
#include "shell/environ.h"

#include <cstdint>

#include "ledger/layouts.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/keys.h"
#include "platform/values/text.h"
#include "shell/audited_change.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/native_console.h"
#include "shell/prompts.h"
#include "shell/terminate.h"

namespace kav {
namespace {

struct ColourFields {
  std::string Session::*variable;
  const char* colour_field;
  const char* mono_field;
};
// Each colour variable has two source fields, one for colour and one for monochrome, and ENVIRN
// takes the same side for the whole table.
constexpr ColourFields kColours[] = {
    {&Session::NORMAL, "ENVCOL1", "ENVCOL1M"}, {&Session::INFO, "ENVCOL2", "ENVCOL2M"},
    {&Session::HILITE, "ENVCOL3", "ENVCOL3M"}, {&Session::TITCOL, "ENVCOL4", "ENVCOL4M"},
    {&Session::ERRCOL, "ENVCOL5", "ENVCOL5M"},
};

// The printer list's control fields and the variables they load, in order.
struct ControlField {
  std::string Session::*variable;
  const char* field;
};
constexpr ControlField kControls[] = {
    {&Session::PBLK, "PRI_PBLK"},      {&Session::PRED, "PRI_PRED"},
    {&Session::PGRN, "PRI_PGRN"},      {&Session::PBLU, "PRI_PBLU"},
    {&Session::PCOM, "PRI_PCOM"},      {&Session::PEXP, "PRI_PEXP"},
    {&Session::PBOLD, "PRI_PBOLD"},    {&Session::XPCOM, "PRI_XPCOM"},
    {&Session::XPEXP, "PRI_XPEXP"},    {&Session::XPBOLD, "PRI_XPBOLD"},
    {&Session::PDOLLAR, "PRI_DOLLAR"},
};

void ShowSymbol(Session& s, const std::string& symbol, int code) {
  s.screen.SetColour(s.INFO);
  Say(s, 10, 33, symbol);
  SayPic(s, 12, 33, static_cast<double>(code), "999");
  s.screen.SetColour(s.NORMAL);
}

}  // namespace

bool CanStoreSettings(Session& s, std::string_view table) {
  if (s.dir.CanWrite(table, ".DBF")) return true;
  ERRLST(s, kSettingsNotStored);
  return false;
}

void LoadPrinterStrings(Session& s) {
  Table printers = Table::Open(s.dir, kPrintersTable);
  // A printer number past the list leaves the table at end of file, where
  // every field reads empty: printing then carries no control codes.
  const int64_t recno = static_cast<int64_t>(s.PRTTYPE) + 1;
  // PRTTYPE counts from 0 and records from 1, so 0 is record 1 and -1 gives 0, which is no record.
  // The sum is made in 64 bits so that the largest int cannot overflow, and the range is checked
  // before Goto.
  bool on_record = recno >= 1 && recno <= static_cast<int64_t>(printers.RecCount());
  if (on_record) {
    printers.Goto(static_cast<uint32_t>(recno));
    on_record = !printers.IsDeleted();
  }
  for (const ControlField& c : kControls) {
    // Every variable is assigned even without a record, so no codes of a previously loaded printer
    // remain.
    s.*c.variable = on_record ? std::string(TrimRight(printers.Str(c.field))) : std::string();
  }
}

// For "W+/B,N/W,B" the text after the first comma is "N/W,B", the piece is "N/W," with its comma,
// and the result is "N/W,N/W,0". Without a second comma the piece is empty and "0" is left.
std::string GetColFromNormal(std::string_view NORMAL) {
  const size_t first = NORMAL.find(',');
  if (first == std::string_view::npos) return "0";
  const std::string_view rest = NORMAL.substr(first + 1);
  const size_t second = rest.find(',');
  const std::string piece(second == std::string_view::npos ? std::string_view()
                                                           : rest.substr(0, second + 1));
  return piece + piece + "0";
}

void ENVIRN(Session& s) {
  s.SYSFILE = std::string(kSystemTable);
  s.ENVIRON = std::string(kEnvironTable);
  // Checked before the table is opened, so a missing file ends the program with this message.
  if (!s.dir.Exists(s.ENVIRON, ".DBF")) EndAtOnce("Data files not found");

  {
    // The first record; on an empty table every value reads empty.
    Table env = Table::Open(s.dir, s.ENVIRON);
    s.BRIT = env.Bool("ENVBRIT");
    s.PRTTYPE = static_cast<int>(env.Int("ENVPRT"));
    s.PAGELEN = static_cast<int>(env.Int("ENVPAGE"));
    s.COMNAME = TrimRight(env.Str("ENVCONAME"));
    s.SDOLLAR = env.Str("ENVDOLLAR").substr(0, 1);
    const bool colour = ISCOLOR(s);
    for (const ColourFields& c : kColours) {
      s.*c.variable = TrimRight(env.Str(colour ? c.colour_field : c.mono_field));
    }
  }
  s.GETCOL = GetColFromNormal(s.NORMAL);
  LoadPrinterStrings(s);
  s.date_style = s.BRIT ? DateStyle::kDayMonth : DateStyle::kMonthDay;
}

void CHGENV(Session& s) {
  MENUT(s, "EXTENDED OPTIONS CHANGE SCREEN CURRENCY SYMBOL");
  Table env = Table::Open(s.dir, s.ENVIRON);
  const bool has_record = !env.Eof();
  Say(s, 10, 10, "Screen Currency Symbol ");
  Say(s, 12, 11, "Ascii Code for Symbol ");

  std::string shown = env.Str("ENVDOLLAR").substr(0, 1);
  for (;;) {
    // The code starts again from the stored symbol at every round.
    const std::string stored = env.Str("ENVDOLLAR");
    // The cast through uint8_t keeps codes above 127 positive where char is signed: byte 0x9C
    // gives 156, not -100, and so fits the field's range of 0 to 255.
    int code = stored.empty() ? 0 : static_cast<uint8_t>(stored[0]);
    ShowSymbol(s, shown, code);

    Form form = NewForm(s);
    form.Get(12, 33, code, "999").Range(0.0, 255.0);
    form.Read();
    // Esc leaves before the session or the table is touched.
    if (form.last_key() == kKeyEsc) break;

    shown.assign(1, static_cast<char>(static_cast<uint8_t>(code)));
    ShowSymbol(s, shown, code);
    // A no goes round again with the refused symbol still shown, though the code field returns to
    // the stored one.
    if (GETYN(s, "OK .. ")) {
      if (has_record && CanStoreSettings(s, s.ENVIRON)) {
        AuditedWrite(s, env, "the settings", [&] { env.SetStr("ENVDOLLAR", shown); });
      }
      // Set whether or not the table could be written, so the choice holds at least for this
      // session.
      s.SDOLLAR = shown;
      break;
    }
  }
  s.screen.SetColour(s.NORMAL);
}

}  // namespace kav
