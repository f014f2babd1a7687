#include "ledger/chart_record.h"

#include "ledger/record_fields.h"

namespace kav {
namespace {

// Writes the fields of `r` that differ from `held`, every field without it:
// a field a change leaves alone keeps its bytes (a blank number stays blank).
void Store(const ChartRecord& r, Table& chart, const ChartRecord* held) {
  RequireFits(chart, ChartRecord::kBalanceField, r.ACCBAL);
  const auto changed = [&](auto ChartRecord::*field) { return !held || r.*field != held->*field; };
  if (changed(&ChartRecord::ACCNUMBER)) chart.SetStr(ChartRecord::kNumberField, r.ACCNUMBER);
  if (changed(&ChartRecord::ACCDESCRIP)) chart.SetStr("ACCDESCRIP", r.ACCDESCRIP);
  if (changed(&ChartRecord::ACCTYPE)) chart.SetStr("ACCTYPE", r.ACCTYPE);
  if (changed(&ChartRecord::ACCREPLVL)) chart.SetStr("ACCREPLVL", r.ACCREPLVL);
  if (changed(&ChartRecord::ACCBUDACC)) chart.SetStr("ACCBUDACC", r.ACCBUDACC);
  if (changed(&ChartRecord::ACCBAL)) chart.SetMoney(ChartRecord::kBalanceField, r.ACCBAL);
}

}  // namespace

ChartRecord ChartRecord::Read(const Table& chart) {
  ChartRecord r;
  r.ACCNUMBER = chart.Str(kNumberField);
  r.ACCDESCRIP = chart.Str("ACCDESCRIP");
  r.ACCTYPE = chart.Str("ACCTYPE");
  r.ACCREPLVL = chart.Str("ACCREPLVL");
  r.ACCBUDACC = chart.Str("ACCBUDACC");
  r.ACCBAL = chart.Cents(kBalanceField);
  return r;
}

std::string ChartRecord::NumberOf(const Table& chart) { return chart.Str(kNumberField); }

void ChartRecord::WriteTo(Table& chart) const {
  const ChartRecord held = Read(chart);
  Store(*this, chart, &held);
}

void ChartRecord::AppendTo(Table& chart) const {
  chart.AppendBlank();
  Store(*this, chart, nullptr);
}

}  // namespace kav
