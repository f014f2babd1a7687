// The one result type of whatever may refuse what it is given: a parse or a
// check of outside input, or a change of the ledger. A refusal is expected
// (a field that does not fit, a damaged table, a batch another session has
// just posted), changes nothing and says why in one line, which the caller
// shows or puts into its error; the unexpected failures of the table layer
// stay KavError. [[nodiscard]], so a refusal is never dropped unread.
#pragma once

#include <string>
#include <utility>

namespace kav {

struct [[nodiscard]] Refusal {
  // Accepted: nothing refused.
  Refusal() = default;
  // Refused because of `why`, one line that is never empty.
  explicit Refusal(std::string why) : message(std::move(why)) {}

  // The line that says why; empty when accepted (the change may go on, or
  // was made).
  std::string message;
  // True when refused.
  explicit operator bool() const { return !message.empty(); }
};

}  // namespace kav
