// What the reports grouped by reporting level share: the chart records they
// list, in level-then-number order; the caption of a level from the
// reporting-level table; the level total between its rules, after which a
// paged report starts the next level on a new page; and the grand total.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"
#include "shell/report_frame.h"
#include "shell/session.h"

namespace kav {

// One chart record as the level reports print it.
struct LevelRecord {
  std::string ACCNUMBER;   // compact
  std::string ACCDESCRIP;  // as stored, padded to its width
  std::string ACCREPLVL;
  Money ACCBAL;
};

// The records of ACCFILE meeting `select`, read through the work index
// "TEMP" on "accreplvl+accnumber" (the caller erases "temp.ntx"). All records
// under a heading carry its level, so a heading's records stay together.
std::vector<LevelRecord> SelectByLevel(Session& s, const RecordPredicate& select);

// Whether `next` (nullptr past the last record) starts another reporting
// level than `current`'s.
bool LevelEnds(const LevelRecord& current, const LevelRecord* next);

// The trimmed RPLDESCRIP of the first record of `levels` (RPLFILE) whose
// RPLID is `level`, or `missing` when there is none.
std::string LevelCaption(Table& levels, std::string_view level, std::string_view missing);

// The total of a group printed at `row`: a rule in the amount column, the
// label (see TotalLabel) ending two columns left of it with the amount on
// the next row, and a rule below.
void PrintTotal(Session& s, int row, int amount_col, std::string_view label, Money total);
// The same with PRED "GRAND TOTAL" as the label.
void PrintGrandTotal(Session& s, int row, int amount_col, Money total);

// The end of a report whose last page gets no new heading: the grand total
// at pages.LINE, or at row 9 of a fresh page without a title when the page
// is full, then a form feed.
void EndWithGrandTotal(Session& s, ReportPages& pages, int amount_col, Money total);

// A total left open at the foot of a page: `label` (ending in a blank) and
// PDOLLAR just left of `amount_col`, the total between rules from `row`.
void PrintCarriedForward(Session& s, int row, int amount_col, std::string_view label,
                         Money total);
// The same total under the heads of the next page, at `row`, without rules.
void PrintBroughtForward(Session& s, int row, int amount_col, std::string_view label,
                         Money total);

// The level total block of the balance reports at pages.LINE: the level's
// caption and `total` in the column `amount_col`, then LINE + 4. In paged
// mode, when `more` records follow and the block did not end within five
// lines of the page end, the next record starts a new page.
void LevelTotalBlock(Session& s, Table& levels, ReportPages& pages, int amount_col,
                     std::string_view level, Money total, bool paged, bool more);

// How one level report selects its chart records from the parameters, and
// prints them with the reporting-level table open for the captions.
using LevelSelection = RecordPredicate (*)(const Session& s, const ReportParams& p);
using LevelPrinter = void (*)(Session& s, const ReportParams& p,
                              const std::vector<LevelRecord>& records, Table& levels);

// A LevelPrinter for a report class made from (session, parameters, levels)
// whose Print takes the records.
template <class Report>
void PrintWith(Session& s, const ReportParams& p, const std::vector<LevelRecord>& records,
               Table& levels) {
  Report(s, p, levels).Print(records);
}

// The screen of a level report: the form of spec.ranges, "Please wait..."
// while the records are selected, the confirmation and the paged question,
// then the printout; "temp.ntx" is erased however it ends.
void RunLevelReport(Session& s, const ReportSpec& spec, LevelSelection select,
                    LevelPrinter print);
// The printout alone, as one print job, "temp.ntx" erased afterwards.
void PrintLevelReport(Session& s, const ReportParams& p, LevelSelection select,
                      LevelPrinter print);

// The printed lines of a level report as rows (report_rows.h): what the row
// is ("heading", "subheading", "account", "level-total", "grand-total"), its
// reporting level, the code as printed, the description, the amount and the
// sub-heading and heading totals printed beside it (empty where none is).
struct LevelRow {
  std::string row, level, code, description, amount, subheading_total, heading_total;
};
void LevelRowColumns(Session& s);
void PrintLevelRow(Session& s, const LevelRow& r);

// The column heads at rows 6 to 8 of the reports that list accounts with
// their sub-heading and heading totals (the accounts report, the scan).
void PrintAccountHeads(Session& s);

// "Accounts " + PBLU + from + PBLK + " to " + PBLU + to + PBLK: the range
// line of a report whose codes are shown in the form given.
std::string ShownRangeLine(const Session& s, std::string_view from, std::string_view to);

}  // namespace kav
