/*
 * Takes keys from a queue before the console, and skips presenting an unchanged screen.
 */
#include "platform/keyboard.h"

namespace kav {

int Keyboard::Inkey(bool wait) {
  int key = 0;
  if (!pushed_.empty()) {
    key = pushed_.front();
    pushed_.pop_front();
  } else {
    Refresh();
    key = console_->ReadKey(wait);
  }
  if (key != 0) last_key_ = key;
  return key;
}

void Keyboard::Push(std::string_view text) {
  // Without the cast, bytes above 127 would become negative keys where char is signed.
  for (char c : text) pushed_.push_back(static_cast<uint8_t>(c));
}

void Keyboard::Refresh() {
  if (screen_->version() == presented_version_) return;
  console_->Present(*screen_);
  presented_version_ = screen_->version();
}

}  // namespace kav
