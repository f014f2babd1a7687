/*
 * Fits the report of a failed repair into one message line of 79 characters, shortening it in two
 * steps.
 */
#include "app/repair_failure.h"

#include "shell/frame.h"

namespace kav {
namespace {

constexpr size_t kMessageWidth = 79;

}  // namespace

std::string RepairFailureLine(std::string_view what, const KavError& e) {
  std::string line = std::string(what) + e.what();
  if (line.size() <= kMessageWidth) return line;
  // Rebuilt from file and detail alone; what still runs over loses its end.
  line = std::string(what);
  if (!e.file().empty()) line += e.file() + ": ";
  line += e.detail();
  if (line.size() > kMessageWidth) line.resize(kMessageWidth);
  return line;
}

void ReportRepairFailure(Session& s, std::string_view what, const KavError& e) {
  ERRLST(s, RepairFailureLine(what, e));
}

}  // namespace kav
