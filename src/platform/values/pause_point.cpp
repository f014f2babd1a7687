/*
 * Keeps one handler pointer per thread, which SetPauseHandler swaps and PausePoint calls; it never
 * deletes the handler.
 */
#include "platform/values/pause_point.h"

#include <utility>

namespace kav {

namespace {
thread_local PauseHandler* g_pause_handler = nullptr;
}  // namespace

PauseHandler* SetPauseHandler(PauseHandler* handler) {
  return std::exchange(g_pause_handler, handler);
}

void PausePoint() {
  if (g_pause_handler != nullptr) g_pause_handler->AtPause();
}

}  // namespace kav
