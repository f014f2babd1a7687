// The system clock: today's date and the time of day. Tests use a fixed one.
#pragma once

#include <string>
#include <utility>

#include "platform/values/date.h"

namespace kav {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date Today() const = 0;
  // "HH:MM:SS", 24-hour.
  virtual std::string TimeOfDay() const = 0;
  // The moment in UTC, "YYYY-MM-DD HH:MM:SS".
  virtual std::string UtcNow() const = 0;
};

// The machine's local date and time.
class SystemClock : public Clock {
 public:
  Date Today() const override;
  std::string TimeOfDay() const override;
  std::string UtcNow() const override;
};

class FixedClock : public Clock {
 public:
  FixedClock(Date today, std::string time_of_day) : today_(today), time_(std::move(time_of_day)) {}
  Date Today() const override { return today_; }
  std::string TimeOfDay() const override { return time_; }
  // The fixed day and time, taken as UTC.
  std::string UtcNow() const override;

 private:
  Date today_;
  std::string time_;
};

}  // namespace kav
