/*
 * Puts up the frame of a batch's reference screen in the constructor and takes it down in the
 * destructor, so the batch filter and the lengthened SCNID last no longer than the object.
 */
#include "entry/reference_scope.h"

#include "entry/batch_register.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/work_files.h"

namespace kav {

ReferenceScope::ReferenceScope(Session& s, Table& lines, std::optional<Table>& work, int BATCHID,
                               std::string_view DAT, std::string_view title, std::string_view label,
                               int label_col)
    : s_(s), lines_(lines), work_(work), OLDSCNID_(s.SCNID) {
  s.SCNID += "A";
  MENUT(s, title);
  Say(s, 5, 2, "Batch:");
  Say(s, 5, 64, "Date:");
  Say(s, 6, 53, "Total Amount:");
  Say(s, 7, label_col, label);
  SetColour(s, s.INFO);
  SayPic(s, 5, 9, static_cast<double>(BATCHID), "9999");
  Say(s, 5, 70, DAT);
  SetColour(s, s.NORMAL);

  lines.SetFilter([BATCHID](const Table& line) { return line.Int("TRNBATCHID") == BATCHID; });
  lines.GoTop();
}

ReferenceScope::~ReferenceScope() {
  // The work table is closed before DELFILE removes its file. SCNID is restored after the try
  // block, so a throw inside it cannot skip that.
  work_.reset();
  try {
    lines_.SetFilter(nullptr);
    DELFILE(s_, kWorkLinesFile);
  } catch (...) {
  }
  s_.SCNID = OLDSCNID_;
}

}  // namespace kav
