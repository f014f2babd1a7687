// The session's answer to a change that readers hold up (reader_lock.h):
// once the change has waited kReaderPatience, the message line says that a
// report is reading the ledger, the change goes on waiting, and Esc gives it
// up with nothing changed. Keys typed meanwhile are kept for what follows.
#pragma once

#include "shell/session.h"

namespace kav {

// Installs the session's ReaderWait; done by the Session itself.
void InstallSessionReaderWait(Session& s);
// Removes it again; done when the Session ends.
void RemoveSessionReaderWait(Session& s);

// The message line while a change waits for readers.
inline constexpr const char* kWaitingForReaderMessage =
    "Waiting for a report reading the ledger...";

}  // namespace kav
