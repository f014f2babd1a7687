// A screen's change as a change to sweep with testing::ExpectAllOrNothing:
// one option of a maintenance screen run on its keys until the screen asks
// for the next option, what its message line says of the outcome, and the
// keys a failed run left unread thrown away. Header-only, for the tests of
// every screen layer.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "platform/terminal/headless_console.h"
#include "shell/session.h"
#include "shell/session_fixture.h"

namespace kav::testing {

struct ScreenChange {
  const char* name;
  void (*screen)(Session&);
  // One option, up to where the screen asks for the next one.
  const char* keys;
};

inline void PrintTo(const ScreenChange& c, std::ostream* os) { *os << c.name; }

inline std::string ScreenChangeName(const ::testing::TestParamInfo<ScreenChange>& info) {
  return info.param.name;
}

// Throws away, when it goes, the keys a run left unread: a failure part-way,
// shown or thrown out of a screen, leaves the rest of its script, and the
// next run of the sweep must not start with them.
class DiscardUnreadKeys {
 public:
  explicit DiscardUnreadKeys(HeadlessConsole& console) : console_(console) {}
  ~DiscardUnreadKeys() {
    while (console_.pending() > 0) console_.ReadKey(true);
  }
  DiscardUnreadKeys(const DiscardUnreadKeys&) = delete;
  DiscardUnreadKeys& operator=(const DiscardUnreadKeys&) = delete;

 private:
  HeadlessConsole& console_;
};

// Runs the option; true when the message line says nothing of a failure
// (a maintenance screen shows the error of a change there and goes on).
inline bool RunScreenChange(SessionFixture& fx, const ScreenChange& c) {
  DiscardUnreadKeys unread(fx.console());
  fx.Keys(c.keys);
  const bool returned = fx.RunScreen([&] { c.screen(fx.s()); });
  EXPECT_FALSE(returned) << "the screen quit before asking for the next option";
  return fx.Message().empty();
}

}  // namespace kav::testing
