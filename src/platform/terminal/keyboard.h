// The keyboard: keys pushed by the program come first (the type-ahead
// buffer), then the console's; the last key read is remembered. Every read
// first presents the screen when it changed, so what the user answers is
// what they see, and before the program waits for a key the step its owner
// installed runs once (the session writes every open table out, so what the
// user saw done is on disk).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "platform/terminal/console.h"
#include "platform/terminal/screen.h"

namespace kav {

class Keyboard {
 public:
  // Both must outlive the keyboard.
  Keyboard(Screen& screen, Console& console) : screen_(&screen), console_(&console) {}

  // The next key code; 0 when none is waiting and !wait.
  int Inkey(bool wait);
  int last_key() const { return last_key_; }

  // Adds keys behind those already pushed; text is code page 437.
  void Push(int key) { pushed_.push_back(key); }
  void Push(std::string_view text);
  void ClearPushed() { pushed_.clear(); }

  // Presents the screen now if it changed since the last present.
  void Refresh();

  // Runs `step` once before each wait for a key that none is pushed for.
  void SetBeforeWait(std::function<void()> step);

 private:
  Screen* screen_;
  Console* console_;
  std::deque<int> pushed_;
  int last_key_ = 0;
  uint64_t presented_version_ = 0;
  std::function<void()> before_wait_;
  bool idle_flushed_ = false;  // before_wait_ ran since the last key
};

}  // namespace kav
