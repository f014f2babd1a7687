/*
 * Runs the journal batch screen and the reference loop behind its entry screen. Each pass of
 * RunReferenceScreen asks for a reference, VTRNREF loads its lines into a work table while
 * validating it, BLDTRN edits them, and SaveReference receives the result with its total and
 * changed flag. Esc at the reference field ends the loop.
 */
#include "entry/journals.h"

#include <utility>

#include "entry/entry_grid.h"
#include "entry/reference_scope.h"
#include "ledger/formatting.h"
#include "platform/terminal/keys.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/screen_rows.h"

namespace kav {

void JOURNAL(Session& s) {
  BatchScreen::Hooks hooks;
  hooks.enter = [](BatchScreen& b) { JOUENTRY(b.s, b.t, b.BATCHID, b.BATCHDATE); };
  BatchScreen screen(s, "J", std::move(hooks));
  screen.Run();
}

void JOUENTRY(Session& s, BatchTables& t, int BATCHID, const std::string& DAT) {
  // With an empty prefix the six characters typed are the whole reference.
  const ReferenceScreen screen{.title = "JOURNAL ENTRY",
                               .label = "Reference:",
                               .label_col = 2,
                               .field_col = 13,
                               .width = 6,
                               .prefix = "",
                               .RETSCN = "JOURNAL ENTRY BATCH screen",
                               .XTRNTYPE = "J"};
  RunReferenceScreen(s, t, BATCHID, DAT, screen);
}

bool VTRNREF(Session& s, Table& lines, int BATCHID, std::string_view TMPREF,
             std::optional<Table>& work) {
  const std::string XREF = LJUST(TMPREF, 6);
  if (IsBlank(XREF) || XREF == "000000" || !VALCHAR(XREF)) {
    ERRLST(s, "Invalid format reference");
    return false;
  }
  // Loading comes before the access check because the number of lines found is what tells a new
  // reference from a stored one.
  LoadReference(s, lines, BATCHID, XREF, work);
  if (work->RecCount() == 0 && s.ACTION != "W") {
    ERRLST(s, "Enquire only, cannot create");
    return false;
  }
  return true;
}

void RunReferenceScreen(Session& s, BatchTables& t, int BATCHID, const std::string& DAT,
                        const ReferenceScreen& screen) {
  std::optional<Table> work;
  // Declared after `work` so that it is destroyed first, while `work` still exists for its
  // destructor to close.
  const ReferenceScope scope(s, t.lines, work, BATCHID, DAT, screen.title, screen.label,
                             screen.label_col);

  const size_t width = static_cast<size_t>(screen.width);
  std::string REF(width, ' ');
  for (;;) {
    // A blank field is offered the batch's first reference without its prefix: with prefix "PC", a
    // stored "PC0012" appears as "0012". In an empty batch it stays blank.
    if (IsBlank(REF)) {
      t.lines.GoTop();
      if (!t.lines.Eof()) {
        const std::string first = t.lines.Str("TRNREF");
        REF = Padded(first.size() > screen.prefix.size() ? first.substr(screen.prefix.size()) : "",
                     width);
      }
    }
    ESCQUIT(s);
    Form form = NewForm(s);
    form.Get(7, screen.field_col, REF, std::string(width, '!')).Valid([&] {
      return VTRNREF(s, t.lines, BATCHID, screen.prefix + LJUST(REF, screen.width), work);
    });
    form.Read();
    REF = LJUST(REF, screen.width);
    SetColour(s, s.INFO);
    Say(s, 7, screen.field_col, REF);
    SetColour(s, s.NORMAL);
    ClearBoxRow(s, kQuitRow);
    ClearLineRow(s, kMessageRow);
    if (form.last_key() == kKeyEsc) break;
    // Without a loaded work table there is nothing to edit, so the reference is asked for again.
    if (!work) continue;

    const std::string BIGREF = screen.prefix + REF;
    // Zero for every stored reference, which balances; taken from the lines
    // so that one stored unbalanced elsewhere cannot be saved unbalanced.
    Money TOTALAMT = work->Sum("TRNAMT");
    bool CHANGED = false;
    BLDTRN(s, *work, t.chart, screen.RETSCN, 1, BIGREF, TOTALAMT, BATCHID, true, screen.XTRNTYPE,
           std::string(25, ' '), CHANGED);
    SaveReference(s, t.lines, work, BATCHID, BIGREF, TOTALAMT, CHANGED);
  }
}

}  // namespace kav
