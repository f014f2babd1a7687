// One option of a maintenance screen as a change to sweep with
// testing::ExpectAllOrNothing: the screen run on the option's keys until it
// asks for the next option, and what its message line says of the outcome.
// Header-only, for the tests of every screen layer.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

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

// Runs the option; true when the message line says nothing of a failure
// (a maintenance screen shows the error of a change there and goes on).
inline bool RunScreenChange(SessionFixture& fx, const ScreenChange& c) {
  fx.Keys(c.keys);
  const bool returned = fx.RunScreen([&] { c.screen(fx.s()); });
  // A failure inside a form leaves the rest of its keys unread.
  while (fx.console().pending() > 0) fx.console().ReadKey(true);
  EXPECT_FALSE(returned) << "the screen quit before asking for the next option";
  return fx.Message().empty();
}

}  // namespace kav::testing
