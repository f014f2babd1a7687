// The keyboard: keys pushed by the program come first (the type-ahead
// buffer), then the console's; the last key read is remembered. Every read
// first presents the screen when it changed, so what the user answers is
// what they see, and before the program waits for a key every open table is
// written out (FlushAllTables), so what the user saw done is on disk.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/console.h"
#include "platform/screen.h"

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

 private:
  Screen* screen_;
  Console* console_;
  std::deque<int> pushed_;
  int last_key_ = 0;
  uint64_t presented_version_ = 0;
  bool idle_flushed_ = false;  // tables written out since the last key
};

}  // namespace kav
