#include "shell/message_line.h"

#include "platform/values/error.h"
#include "shell/frame.h"

namespace kav {

std::string Fit79(std::string line) {
  if (line.size() > kMessageWidth) line.resize(kMessageWidth);
  return line;
}

std::string FailureLine(std::string_view what, const std::exception& e) {
  std::string line = std::string(what) + e.what();
  if (line.size() <= kMessageWidth) return line;
  if (const auto* kav_error = dynamic_cast<const KavError*>(&e)) {
    line = std::string(what);
    if (!kav_error->file().empty()) line += kav_error->file() + ": ";
    line += kav_error->detail();
  }
  return Fit79(std::move(line));
}

void ReportFailure(Session& s, std::string_view what, const std::exception& e) {
  ERRLST(s, FailureLine(what, e));
}

}  // namespace kav
