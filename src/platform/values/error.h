// The one error type of the table layer and the other services beneath the
// ledger: a failure the procedures do not test for. It is caught once, at the
// top of the program, which restores the terminal and prints one line.
#pragma once

#include <stdexcept>
#include <string>

namespace kav {

enum class ErrorKind { kDatabase, kIndex, kDos };

// "Database error", "Index error" or "DOS error".
const char* ErrorKindName(ErrorKind kind);

class KavError : public std::runtime_error {
 public:
  // `file` names the table, index or file concerned; `detail` says what went
  // wrong in a few words. what() is the one line shown to the user:
  // "Database error: ACC001.DBF: field ACCXYZ does not exist".
  KavError(ErrorKind kind, std::string file, std::string detail);

  ErrorKind kind() const { return kind_; }
  const std::string& file() const { return file_; }
  const std::string& detail() const { return detail_; }

 private:
  ErrorKind kind_;
  std::string file_;
  std::string detail_;
};

}  // namespace kav
