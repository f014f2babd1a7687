// Why a change of the ledger was refused, as a value: the one line its screen
// shows on the message line. A refusal is expected (a damaged table, a batch
// another session has just posted) and changes nothing; the unexpected
// failures of the table layer stay KavError.
#pragma once

#include <string>
#include <utility>

namespace kav {

struct [[nodiscard]] Refusal {
  Refusal() = default;
  explicit Refusal(std::string why) : message(std::move(why)) {}

  // The message-line text; empty when the change may go on (or was made).
  std::string message;
  explicit operator bool() const { return !message.empty(); }
};

}  // namespace kav
