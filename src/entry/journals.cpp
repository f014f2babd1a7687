#include "entry/journals.h"

#include <utility>

#include "entry/entry_grid.h"
#include "ledger/formatting.h"
#include "platform/text.h"
#include "shell/screen_rows.h"
#include "shell/work_files.h"
#include "platform/keys.h"
#include "shell/console_io.h"
#include "shell/frame.h"

namespace kav {
namespace {

// Runs `undo` when the scope ends, however it ends.
template <typename F>
class OnExit {
 public:
  explicit OnExit(F undo) : undo_(std::move(undo)) {}
  ~OnExit() { undo_(); }
  OnExit(const OnExit&) = delete;
  OnExit& operator=(const OnExit&) = delete;

 private:
  F undo_;
};

}  // namespace

void JOURNAL(Session& s) {
  BatchScreen::Hooks hooks;
  hooks.enter = [](BatchScreen& b) { JOUENTRY(b.s, b.t, b.BATCHID, b.BATCHDATE); };
  BatchScreen screen(s, "J", std::move(hooks));
  screen.Run();
}

void JOUENTRY(Session& s, BatchTables& t, int BATCHID, const std::string& DAT) {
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
  LoadReference(s, lines, BATCHID, XREF, work);
  if (work->RecCount() == 0 && s.ACTION != "W") {
    ERRLST(s, "Enquire only, cannot create");
    return false;
  }
  return true;
}

void RunReferenceScreen(Session& s, BatchTables& t, int BATCHID, const std::string& DAT,
                        const ReferenceScreen& screen) {
  const std::string OLDSCNID = s.SCNID;
  s.SCNID += "A";
  MENUT(s, screen.title);
  Say(s, 5, 2, "Batch:");
  Say(s, 5, 64, "Date:");
  Say(s, 6, 53, "Total Amount:");
  Say(s, 7, screen.label_col, screen.label);
  SetColour(s, s.INFO);
  SayPic(s, 5, 9, static_cast<double>(BATCHID), "9999");
  Say(s, 5, 70, DAT);
  SetColour(s, s.NORMAL);

  std::optional<Table> work;
  const int batch = BATCHID;
  t.lines.SetFilter([batch](const Table& line) { return line.Int("TRNBATCHID") == batch; });
  t.lines.GoTop();
  // However the screen is left, the batch restriction goes and so does the
  // work table.
  OnExit cleanup([&] {
    work.reset();
    try {
      t.lines.SetFilter(nullptr);
      DELFILE(s, kWorkLinesFile);
    } catch (...) {
    }
    s.SCNID = OLDSCNID;
  });

  const size_t width = static_cast<size_t>(screen.width);
  std::string REF(width, ' ');
  for (;;) {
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
