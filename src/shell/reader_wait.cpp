/*
 * Shows a message while a change is held up by readers, and lets Esc give it up. Begin saves the
 * screen that End restores, so they must run as a pair, with KeepWaiting polled between them. A
 * map keyed by screen address owns each installed wait.
 */
#include "shell/reader_wait.h"

#include <map>
#include <memory>

#include "platform/storage/reader_lock.h"
#include "platform/terminal/keys.h"
#include "shell/screen_rows.h"

namespace kav {

namespace {

class SessionReaderWait : public ReaderWait {
 public:
  explicit SessionReaderWait(const ReaderWaitPlace& place) : s_(place) {}

  void Begin() override {
    saved_ = s_.screen.Save();
    const Colour colour = s_.screen.colour();
    s_.screen.SetColour(s_.normal);
    s_.screen.ClearEol(kMessageRow, 0);
    s_.screen.SetColour(s_.error);
    s_.screen.Say(kMessageRow, 0, kWaitingForReaderMessage);
    s_.screen.SetColour(colour);
    s_.keyboard.Refresh();
  }

  bool KeepWaiting() override {
    // The console only: keys already pushed belong to what comes after.
    for (;;) {
      const int key = s_.console->ReadKey(false);
      if (key == kKeyNone) return true;
      if (key == kKeyEsc) return false;
      // With "4" then Esc waiting, "4" is pushed for later and Esc ends the wait; keys after Esc
      // stay unread.
      s_.keyboard.Push(key);
    }
  }

  void End() override {
    s_.screen.Restore(saved_);
    s_.keyboard.Refresh();
  }

 private:
  // Holds references, so the session's members must outlive this object.
  ReaderWaitPlace s_;
  Screen::Image saved_;
};

std::map<const Screen*, std::unique_ptr<SessionReaderWait>>& Waits() {
  static std::map<const Screen*, std::unique_ptr<SessionReaderWait>> waits;
  return waits;
}

}  // namespace

void InstallSessionReaderWait(const ReaderWaitPlace& place) {
  auto wait = std::make_unique<SessionReaderWait>(place);
  InstallReaderWait(wait.get());
  // Moving the pointer leaves the object at the address just installed.
  Waits()[&place.screen] = std::move(wait);
}

void RemoveSessionReaderWait(const Screen& screen) {
  const auto it = Waits().find(&screen);
  if (it == Waits().end()) return;
  // Must precede the erase, which destroys the object.
  RemoveReaderWait(it->second.get());
  Waits().erase(it);
}

}  // namespace kav
