/*
 * Turns a key script into key codes and plays them back through ReadKey, while Present keeps a
 * copy of the last screen. Actions queued with Then carry the count of keys typed at that moment
 * and run once the count of keys read reaches it. When the keys run out, a waiting read throws
 * with the screen's text at once, a polling read after a long idle run.
 */
#include "platform/terminal/headless_console.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/values/cp437.h"
#include "platform/terminal/keys.h"

namespace kav {
namespace {

// Non-waiting reads in a row with nothing to give before a poll loop is taken
// for one waiting on keys that will never come.
constexpr long kMaxIdlePolls = 200000;

int NamedKey(const std::string& name) {
  static const std::map<std::string, int> kNames = {
      {"Enter", kKeyEnter}, {"Esc", kKeyEsc},      {"Tab", kKeyTab},     {"Up", kKeyUp},
      {"Down", kKeyDown},   {"Left", kKeyLeft},    {"Right", kKeyRight}, {"Home", kKeyHome},
      {"End", kKeyEnd},     {"PgUp", kKeyPgUp},    {"PgDn", kKeyPgDn},   {"Ins", kKeyIns},
      {"Del", kKeyDel},     {"Bs", kKeyBackspace}, {"CtrlW", kKeyCtrlW}, {"CtrlY", kKeyCtrlY},
  };
  auto it = kNames.find(name);
  if (it != kNames.end()) return it->second;
  if (name.size() >= 2 && name[0] == 'F') {
    const int n = std::atoi(name.c_str() + 1);
    // atoi also accepts a leading zero or trailing text, so the name is rebuilt and compared: F05
    // gives 5, rebuilds as F5 and is refused.
    std::string expected = "F";
    expected += std::to_string(n);
    if (n >= 1 && n <= 10 && name == expected) return KeyF(n);
  }
  if (name.size() >= 2 && name[0] == '#') {
    try {
      size_t used = 0;
      const int code = std::stoi(name.substr(1), &used);
      if (used == name.size() - 1) return code;
    } catch (const std::exception&) {
    }
  }
  throw std::invalid_argument("unknown key in script: {" + name + "}");
}

}  // namespace

std::vector<int> ParseKeyScript(std::string_view script) {
  std::vector<int> keys;
  while (!script.empty()) {
    if (script.substr(0, 2) == "{{") {
      keys.push_back('{');
      script.remove_prefix(2);
      continue;
    }
    if (script.front() == '{') {
      const size_t close = script.find('}');
      if (close == std::string_view::npos) {
        throw std::invalid_argument("unterminated key name in script");
      }
      keys.push_back(NamedKey(std::string(script.substr(1, close - 1))));
      script.remove_prefix(close + 1);
      continue;
    }
    const int code = UnicodeToCp437(NextUtf8(script));
    keys.push_back(code < 0 ? '?' : code);
  }
  return keys;
}

void HeadlessConsole::Present(const Screen& screen) {
  shown_ = screen;
  ++presents_;
  idle_polls_ = 0;
}

int HeadlessConsole::ReadKey(bool wait) {
  while (!actions_.empty() && actions_.front().first <= read_) {
    // With three keys typed before Then, the action is due at the fourth read. It leaves the queue
    // before it runs, so it may itself call Type or Then.
    const std::function<void()> action = std::move(actions_.front().second);
    actions_.pop_front();
    action();
  }
  if (!keys_.empty()) {
    idle_polls_ = 0;
    const int key = keys_.front();
    keys_.pop_front();
    ++read_;
    return key;
  }
  // A key or a Present resets this count, so a loop that keeps presenting is not taken for a stuck
  // one.
  if (wait || ++idle_polls_ > kMaxIdlePolls) {
    idle_polls_ = 0;
    const std::string dump = shown_.Dump();
    std::fprintf(stderr, "key script ran out; screen:\n%s", dump.c_str());
    throw ScriptExhausted(dump);
  }
  return kKeyNone;
}

void HeadlessConsole::Type(std::string_view script) {
  for (int key : ParseKeyScript(script)) Push(key);
}

}  // namespace kav
