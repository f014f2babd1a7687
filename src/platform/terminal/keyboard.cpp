#include "platform/terminal/keyboard.h"

#include <utility>

namespace kav {

int Keyboard::Inkey(bool wait) {
  int key = 0;
  if (!pushed_.empty()) {
    key = pushed_.front();
    pushed_.pop_front();
  } else {
    Refresh();
    key = console_->ReadKey(false);
    if (key == 0) {
      // The user is about to be kept waiting: once per wait, the owner's
      // step runs first (the session writes every open table out there).
      if (!idle_flushed_) {
        if (before_wait_) before_wait_();
        idle_flushed_ = true;
      }
      // The step may have taken keys from the console (a wait it told the
      // user of): they come first.
      if (!pushed_.empty()) {
        key = pushed_.front();
        pushed_.pop_front();
      } else if (wait) {
        key = console_->ReadKey(true);
      }
    }
  }
  if (key != 0) {
    last_key_ = key;
    idle_flushed_ = false;
  }
  return key;
}

void Keyboard::SetBeforeWait(std::function<void()> step) { before_wait_ = std::move(step); }

void Keyboard::Push(std::string_view text) {
  for (char c : text) pushed_.push_back(static_cast<uint8_t>(c));
}

void Keyboard::Refresh() {
  if (screen_->version() == presented_version_) return;
  console_->Present(*screen_);
  presented_version_ = screen_->version();
}

}  // namespace kav
