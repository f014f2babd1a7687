// The changes that move a batch and its lines through their life: created
// (open, lines in ATNFILE), its references' lines replaced while it is open,
// closed (lines in TRNFILE); posting is posting.h. The batch screens of
// entry/ ask for these and show what they refuse.
//
// Invariants, and the one function that keeps each:
//  - a batch is created whole: its BATFILE record and SYSUNPOST + 1 are one
//    change (CreateBatch);
//  - a closed batch has no line left in ATNFILE and all of them in TRNFILE:
//    BATCLOSED, the copy and the removal are one change, made only while the
//    batch is still open when that change begins (CloseBatch);
//  - a reference in ATNFILE always adds up to zero: its lines are replaced
//    only from a balanced work table, in one change, while the batch is open
//    (ReplaceReference);
//  - no batch is made and no line moved or replaced in a damaged table
//    (CreateBatch, CloseBatch, ReplaceReference, through DamageNotice);
//  - a line of ATNFILE that does not read is named by its own table and
//    record, never by the work table it would be copied to (LoadReference).
// Each change runs in a kav::Transaction: a failure half-way throws KavError
// and leaves every table as it was.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/books.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/date.h"
#include "platform/values/refusal.h"

namespace kav {

// The batch screen's words for a batch not of `type` ("Not a deposit
// batch"); CHK_ID is the ledger's word for a cheque ("Check" or "Cheque").
std::string NotOfTypeMessage(std::string_view CHK_ID, std::string_view type);

// Appends batch BATCHID (type BTYPE, dated BATDATE, open and unposted) to
// BATFILE and adds one to SYSUNPOST of the ledger's system record, as one
// change. Inside that change it first refuses, with nothing written, a
// damaged table (DamageNotice) and a number BATFILE already holds: the
// screen's words for a batch of another type (NotOfTypeMessage), "Batch
// closed", or "Batch number in use" for an open batch of the same type.
// Throws KavError, with nothing changed, when it cannot be written.
Refusal CreateBatch(const Books& books, Table& batches, int BATCHID, std::string_view BTYPE,
                    Date BATDATE, std::string_view CHK_ID);

// Closes batch BATCHID: sets BATCLOSED and moves its lines from `lines`
// (ATNFILE) to TRNFILE, as one change. Inside that change it first refuses,
// with nothing written, a damaged table (DamageNotice) and a batch already
// closed or posted ("Batch has been closed"). Throws KavError, with nothing
// changed, when it cannot be written or the batch does not exist.
Refusal CloseBatch(const Books& books, Table& batches, Table& lines, int BATCHID);

// The work table of the one reference being edited.
inline constexpr std::string_view kWorkLines = "TEMPTRN";
inline constexpr std::string_view kWorkLinesFile = "temptrn.dbf";

// Copies the lines of batch BATCHID whose TRNREF is `ref` (padded to 6) from
// `lines` into a new TEMPTRN of the work folder, replacing any earlier one,
// and opens it in `work`. An empty TEMPTRN means a new reference. A line
// copied whose fields do not read (asterisks in TRNAMT) throws KavError
// naming `lines` and its record, in at most 79 columns.
void LoadReference(const Books& books, Table& lines, int BATCHID, std::string_view ref,
                   std::optional<Table>& work);

// Replaces the lines of `ref` in batch BATCHID of `lines` by those of
// `work`, with `also` (say, marking a cheque as written in `also_reads`) in
// the same change. The caller has checked that `work` adds up to zero.
// Inside the change it first looks at batch BATCHID in BATFILE again and
// refuses, with nothing written, a batch closed or posted since ("Batch has
// been closed") and a damaged `lines`, BATFILE or `also_reads` table
// (DamageNotice). Throws KavError, with nothing changed, when it cannot be
// written.
Refusal ReplaceReference(const Books& books, Table& lines, Table& work, int BATCHID,
                         std::string_view ref, const std::function<void()>& also = {},
                         const std::vector<const Table*>& also_reads = {});

}  // namespace kav
