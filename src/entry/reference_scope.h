// The frame a reference screen of a batch (journal, petty cash, deposit,
// cheque) works in, for as long as the object lives: set up on construction
// and taken down on destruction, however the screen is left (Esc, a refusal
// or an error on its way up).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav {

class ReferenceScope {
 public:
  // SCNID gains an "A"; the screen shows `title` and the batch header (batch
  // BATCHID and date DAT on row 5, the "Total Amount:" label on row 6, `label`
  // at row 7, `label_col`); `lines` shows only the lines of the batch, at the
  // first of them. `work` (the TEMPTRN of the screen) must outlive the scope.
  ReferenceScope(Session& s, Table& lines, std::optional<Table>& work, int BATCHID,
                 std::string_view DAT, std::string_view title, std::string_view label,
                 int label_col);
  // Closes `work` and deletes its file, lifts the batch filter (the batch
  // screen searches other batches' lines afterwards) and restores SCNID.
  // Errors while doing so are swallowed: one may already be on its way up.
  ~ReferenceScope();
  ReferenceScope(const ReferenceScope&) = delete;
  ReferenceScope& operator=(const ReferenceScope&) = delete;

 private:
  Session& s_;
  Table& lines_;
  std::optional<Table>& work_;
  std::string OLDSCNID_;
};

}  // namespace kav
