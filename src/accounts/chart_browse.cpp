#include "accounts/chart_browse.h"

#include "ledger/chart_record.h"
#include "platform/values/compare.h"
#include "platform/values/text.h"

namespace kav {
namespace {

constexpr size_t kCodeWidth = 8;

void ToEof(Table& chart) {
  chart.GoBottom();
  if (!chart.Eof()) chart.Skip(1);
}

}  // namespace

std::string ChartCode(const Table& chart) {
  return Padded(ChartRecord::NumberOf(chart), kCodeWidth);
}

bool SeekCode(Table& chart, std::string_view code) {
  const std::string key = Padded(code, kCodeWidth);
  if (!chart.Seek(key)) return false;
  // A search key loses nothing here, but the code found must be the whole
  // code sought: a heading code is never an account that merely begins with it.
  if (ChartCode(chart) == key) return true;
  ToEof(chart);
  return false;
}

void SkipUntil(Table& chart, int direction, const RecordPredicate& stop) {
  for (;;) {
    chart.Skip(direction);
    if (chart.Eof() || chart.Bof() || stop(chart)) return;
  }
}

void FirstWhere(Table& chart, const RecordPredicate& stop) {
  chart.GoTop();
  if (!chart.Eof() && !stop(chart)) SkipUntil(chart, 1, stop);
}

void StepFromGap(Table& chart, std::string_view code, int direction, const RecordPredicate& stop) {
  const std::string key = Padded(code, kCodeWidth);
  // The first record past the gap; charts are small, a walk is enough.
  chart.GoTop();
  while (!chart.Eof() && CompareBytes(ChartCode(chart), key) < 0) chart.Skip(1);
  if (direction > 0) {
    if (!chart.Eof() && !stop(chart)) SkipUntil(chart, 1, stop);
    return;
  }
  if (chart.Eof()) {
    chart.GoBottom();
    if (chart.Eof() || stop(chart)) return;
  }
  SkipUntil(chart, -1, stop);
}

}  // namespace kav
