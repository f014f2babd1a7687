// The session's answer to a change that readers hold up (reader_lock.h):
// once the change has waited kReaderPatience, the message line says that a
// report is reading the ledger, the change goes on waiting, and Esc gives it
// up with nothing changed. Keys typed meanwhile are kept for what follows.
#pragma once

#include <memory>
#include <string>

#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"

namespace kav {

// What of a session the wait shows itself on: its screen, keyboard and
// console, and its colours (the session's NORMAL and ERRCOL, read when the
// wait begins).
struct ReaderWaitPlace {
  Screen& screen;
  Keyboard& keyboard;
  std::unique_ptr<Console>& console;
  const std::string& normal;
  const std::string& error;
};

// Installs the session's ReaderWait; done by the Session itself.
void InstallSessionReaderWait(const ReaderWaitPlace& place);
// Removes the one installed on `screen` again; done when the Session ends.
void RemoveSessionReaderWait(const Screen& screen);

// The message line while a change waits for readers.
inline constexpr const char* kWaitingForReaderMessage =
    "Waiting for a report reading the ledger...";

}  // namespace kav
