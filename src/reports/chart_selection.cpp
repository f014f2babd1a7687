/*
 * Selects the chart records for an account range and sorts them into the three kinds a report
 * prints.
 */
#include "reports/chart_selection.h"

#include "ledger/account_code.h"
#include "ledger/chart_record.h"

namespace kav {

RecordPredicate ChartRangeWithCaptions(const std::string& CODESTART,
                                       const std::string& CODEFINISH) {
  // The codes are captured by value, so the filter outlives the caller's strings.
  return [start = CODESTART, finish = CODEFINISH, heading = HEDCOD(CODESTART),
          sub_heading = SHDCOD(CODESTART)](const Table& t) {
    const std::string code = ChartRecord::NumberOf(t);
    // If start is above finish, the range matches nothing, but the two caption records still pass.
    return (code >= start && code <= finish) || code == heading || code == sub_heading;
  };
}

Table OpenChartRange(Session& s, const std::string& CODESTART, const std::string& CODEFINISH) {
  Table chart = Table::Open(s.dir, s.files.ACCFILE, {s.files.ACCFILE});
  chart.SetFilter(ChartRangeWithCaptions(CODESTART, CODEFINISH));
  chart.GoTop();
  return chart;
}

ChartRecordKind KindOf(std::string_view ACCNUMBER) {
  // The heading test goes first, so a code passing both tests counts as a heading.
  if (IFHED(ACCNUMBER)) return ChartRecordKind::kHeading;
  if (IFSHED(ACCNUMBER)) return ChartRecordKind::kSubHeading;
  return ChartRecordKind::kAccount;
}

}  // namespace kav
