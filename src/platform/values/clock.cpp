/*
 * Reads the machine's time once per call and turns it into a Date or into fixed-width text, local
 * for the day and the time of day, UTC for the full stamp.
 */
#include "platform/values/clock.h"

#include <cstdio>
#include <ctime>

namespace kav {
namespace {

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return parts;
}

}  // namespace

Date SystemClock::Today() const {
  const std::tm t = LocalNow();
  // tm counts years from 1900 and months from 0, so both are shifted for FromYmd.
  return Date::FromYmd(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

std::string SystemClock::TimeOfDay() const {
  const std::tm t = LocalNow();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

std::string SystemClock::UtcNow() const {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

std::string FixedClock::UtcNow() const {
  char text[32];
  // The blank ending the format separates the day from time_, which follows as given.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d ", today_.Year(), today_.Month(), today_.Day());
  return text + time_;
}

}  // namespace kav
