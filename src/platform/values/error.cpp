/*
 * Builds the one line a KavError carries as what(): the kind's name, then file and detail, each
 * after a colon and left out when empty.
 */
#include "platform/values/error.h"

namespace kav {

const char* ErrorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kDatabase: return "Database error";
    case ErrorKind::kIndex: return "Index error";
    case ErrorKind::kDos: return "DOS error";
  }
  return "Error";
}

static std::string ErrorLine(ErrorKind kind, const std::string& file, const std::string& detail) {
  std::string line = ErrorKindName(kind);
  if (!file.empty()) line += ": " + file;
  if (!detail.empty()) line += ": " + detail;
  return line;
}

// The base class is initialised first, so ErrorLine reads both strings before they are moved from.
KavError::KavError(ErrorKind kind, std::string file, std::string detail)
    : std::runtime_error(ErrorLine(kind, file, detail)),
      kind_(kind),
      file_(std::move(file)),
      detail_(std::move(detail)) {}

}  // namespace kav
