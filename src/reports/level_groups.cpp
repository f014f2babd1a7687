/*
 * Gathers the chart records of a level report into a vector and prints the totals, captions and
 * rows around them. Each of the two entry points selects the records first, then opens the
 * reporting-level table and hands both to the report's own printer, which calls back into the
 * total functions here. The screen run also takes the user through form and confirmation, while
 * the other starts from finished parameters. The page position is shared through ReportPages,
 * whose LINE is moved on by the level totals and reset when the grand total needs a fresh page.
 */
#include "reports/level_groups.h"

#include "ledger/chart_record.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/report_print.h"
#include "shell/report_rows.h"
#include "shell/work_files.h"

namespace kav {

std::vector<LevelRecord> SelectByLevel(Session& s, const RecordPredicate& select) {
  Table chart = Table::Open(s.dir, s.files.ACCFILE);
  chart.SetFilter(select);
  chart.IndexOn(ChartRecord::kLevelNumberKey, WorkFileName(s, "TEMP"));
  std::vector<LevelRecord> records;
  // The records are copied out because the table goes out of scope with this function; the vector
  // can then be walked with a look ahead to the next record.
  for (chart.GoTop(); !chart.Eof(); chart.Skip()) {
    const ChartRecord r = ChartRecord::Read(chart);
    records.push_back({r.ACCNUMBER, r.ACCDESCRIP, r.ACCREPLVL, r.ACCBAL});
  }
  return records;
}

// Comparing neighbours is enough only because the records are sorted by level. For levels 1, 1, 2
// it is true at the second record and, with next null, at the third, so the last level gets its
// total too.
bool LevelEnds(const LevelRecord& current, const LevelRecord* next) {
  return next == nullptr || next->ACCREPLVL != current.ACCREPLVL;
}

std::string LevelCaption(Table& levels, std::string_view level, std::string_view missing) {
  const std::string wanted(level);
  // The match is exact, so the level must be in the form in which Str gives RPLID, padding
  // included.
  if (!levels.Locate([&wanted](const Table& t) { return t.Str("RPLID") == wanted; })) {
    return std::string(missing);
  }
  const std::string caption(Trim(levels.Str("RPLDESCRIP")));
  // A record whose description is blank counts as missing too.
  return caption.empty() ? std::string(missing) : caption;
}

void PrintTotal(Session& s, int row, int amount_col, std::string_view label, Money total) {
  Say(s, row, amount_col, kAmountRule);
  Say(s, row + 1, TotalLabelCol(amount_col, label), TotalLabel(s, label));
  SayPic(s, row + 1, amount_col, total, kAmountPicture);
  Say(s, row + 2, amount_col, kAmountRule);
}

void LevelRowColumns(Session& s) {
  RowColumns(s, {"row", "level", "code", "description", "amount", "subheading_total",
                 "heading_total"});
}

// Returns before any formatting when no rows are wanted. The values must stay in the order of the
// names in LevelRowColumns; amounts arrive already formatted as text.
void PrintLevelRow(Session& s, const LevelRow& r) {
  if (!WantsRows(s)) return;
  RowOut(s, {r.row, RowText(r.level), r.code, RowText(r.description), r.amount,
             r.subheading_total, r.heading_total});
}

void PrintGrandTotal(Session& s, int row, int amount_col, Money total) {
  PrintLevelRow(s, {"grand-total", "", "", "GRAND TOTAL", RowAmount(total), "", ""});
  Say(s, row, amount_col, kAmountRule);
  // The column is worked out from the bare words, since the printed label also carries a colour
  // code that takes no column.
  Say(s, row + 1, TotalLabelCol(amount_col, "GRAND TOTAL"), GrandTotalLabel(s));
  SayPic(s, row + 1, amount_col, total, kAmountPicture);
  Say(s, row + 2, amount_col, kAmountRule);
}

void EndWithGrandTotal(Session& s, ReportPages& pages, int amount_col, Money total) {
  if (pages.Full()) {
    Eject(s);
    pages.LINE = 9;
  }
  PrintGrandTotal(s, pages.LINE, amount_col, total);
  Eject(s);
}

void PrintCarriedForward(Session& s, int row, int amount_col, std::string_view label,
                         Money total) {
  Say(s, row, amount_col, kAmountRule);
  // Sharing this line with the next page keeps both labels and amounts in the same columns.
  PrintBroughtForward(s, row + 1, amount_col, label, total);
  Say(s, row + 2, amount_col, kAmountRule);
}

void PrintBroughtForward(Session& s, int row, int amount_col, std::string_view label,
                         Money total) {
  // With amount_col 51 and a label of 22 characters the label starts at column 28 and ends at 49,
  // leaving column 50 for PDOLLAR.
  Say(s, row, amount_col - 1 - static_cast<int>(label.size()), std::string(label) + s.PDOLLAR);
  SayPic(s, row, amount_col, total, kAmountPicture);
}

void LevelTotalBlock(Session& s, Table& levels, ReportPages& pages, int amount_col,
                     std::string_view level, Money total, bool paged, bool more) {
  const std::string caption = LevelCaption(levels, level, " ");
  PrintTotal(s, pages.LINE, amount_col, caption, total);
  PrintLevelRow(s, {"level-total", std::string(level), "", caption, RowAmount(total), "", ""});
  // Three rows of the block and one blank. With PAGELEN 60, a paged block at row 40 leaves LINE at
  // 44, below 55, so it is pushed to 70 when more records follow; a block at row 52 leaves 56,
  // which stays.
  pages.LINE += 4;
  // Past the threshold of every page length, so the next record's page
  // break comes whatever PAGELEN is.
  if (paged && more && pages.LINE < s.PAGELEN - 5) pages.LINE = s.PAGELEN + 10;
}

void RunLevelReport(Session& s, const ReportSpec& spec, LevelSelection select,
                    LevelPrinter print) {
  ReportParams p = DefaultReportParams(s, spec.ranges);
  RunReport(s, {"temp.ntx"}, [&] {
    if (!ReportForm(s, spec, p)) return;
    PleaseWait(s, true);
    const std::vector<LevelRecord> records = SelectByLevel(s, select(s, p));
    Table levels = Table::Open(s.dir, s.files.RPLFILE);
    PleaseWait(s, false);
    // Has to precede the printout, because the paged answer it puts into p decides how the pages
    // break.
    if (!ConfirmReport(s, spec, p)) return;
    SetDevicePrinter(s, true);
    print(s, p, records, levels);
  });
}

void PrintLevelReport(Session& s, const ReportParams& p, LevelSelection select,
                      LevelPrinter print) {
  {
    const std::vector<LevelRecord> records = SelectByLevel(s, select(s, p));
    Table levels = Table::Open(s.dir, s.files.RPLFILE);
    print(s, p, records, levels);
  }
  // Erased last: the chart table that used this index went out of scope when SelectByLevel
  // returned.
  DELFILE(s, "temp.ntx");
}

void PrintAccountHeads(Session& s) {
  Say(s, 6, 0,
      std::string("Account                                      Account   Sub Heading") +
          "       Heading");
  Say(s, 7, 0,
      std::string("Number      Account Description               Totals        Totals") +
          "        Totals");
  // The dashes mark the columns the report lines must keep to: code 0 to 9, description 12 to 36,
  // and three amounts of 13 characters starting at 39, 53 and 67.
  Say(s, 8, 0,
      std::string("----------  -------------------------  ------------- -------------") +
          " -------------");
}

std::string ShownRangeLine(const Session& s, std::string_view from, std::string_view to) {
  std::string line = "Accounts " + s.PBLU;
  line += from;
  line += s.PBLK + " to " + s.PBLU;
  line += to;
  line += s.PBLK;
  return line;
}

}  // namespace kav
