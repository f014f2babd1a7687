// The console of tests: it keeps what was presented in memory and reads keys
// from a script. A script that runs out is a test failure, never a hang.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal/console.h"
#include "platform/terminal/screen.h"

namespace kav {

// Thrown by a waiting key read when the script has no keys left, or by the
// many-th non-waiting read in a row that found none. what() holds the screen.
class ScriptExhausted : public std::runtime_error {
 public:
  explicit ScriptExhausted(const std::string& dump)
      : std::runtime_error("key script ran out; screen:\n" + dump) {}
};

// A key script to key codes: UTF-8 text types its characters (in code page
// 437); "{Name}" is a key: Enter, Esc, Tab, Up, Down, Left, Right, Home, End,
// PgUp, PgDn, Ins, Del, Bs, CtrlW, CtrlY, F1 ... F10, or "{#n}" for code n;
// "{{" is a "{". An unknown name throws std::invalid_argument.
std::vector<int> ParseKeyScript(std::string_view script);

class HeadlessConsole : public Console {
 public:
  explicit HeadlessConsole(bool colour = true) : colour_(colour) {}

  void Present(const Screen& screen) override;
  int ReadKey(bool wait) override;
  bool HasColour() const override { return colour_; }

  // Appends the keys of a script (ParseKeyScript) or key codes.
  void Type(std::string_view script);
  void Push(int key) {
    keys_.push_back(key);
    ++typed_;
  }
  size_t pending() const { return keys_.size(); }
  // Runs `action` at the first key read after every key typed so far has
  // been read: a test's way to change the ledger, as another program would,
  // while a screen waits for its next key.
  void Then(std::function<void()> action) { actions_.emplace_back(typed_, std::move(action)); }

  // What was last presented.
  const Screen& presented() const { return shown_; }
  int presents() const { return presents_; }

 private:
  bool colour_;
  std::deque<int> keys_;
  std::deque<std::pair<uint64_t, std::function<void()>>> actions_;  // due after n keys
  uint64_t typed_ = 0;
  uint64_t read_ = 0;
  Screen shown_;
  int presents_ = 0;
  long idle_polls_ = 0;
};

}  // namespace kav
