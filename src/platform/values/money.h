// Exact money: an amount in integer cents. Balances and amounts never ride on
// binary floating point; doubles appear only at the edge (VAL, STR).
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace kav {

class Money {
 public:
  constexpr Money() = default;
  static constexpr Money FromCents(int64_t cents) { return Money(cents); }
  // Rounded to the nearest cent, halves away from zero, as the number is
  // written (2.675 gives 2.68). NaN gives 0; beyond 10^15 units saturates.
  static Money FromDouble(double value);

  constexpr int64_t cents() const { return cents_; }
  double ToDouble() const;
  constexpr bool IsZero() const { return cents_ == 0; }
  constexpr bool IsNegative() const { return cents_ < 0; }
  constexpr Money Abs() const { return Money(cents_ < 0 ? -cents_ : cents_); }

  constexpr Money operator-() const { return Money(-cents_); }
  constexpr Money operator+(Money o) const { return Money(cents_ + o.cents_); }
  constexpr Money operator-(Money o) const { return Money(cents_ - o.cents_); }
  constexpr Money& operator+=(Money o) {
    cents_ += o.cents_;
    return *this;
  }
  constexpr Money& operator-=(Money o) {
    cents_ -= o.cents_;
    return *this;
  }
  constexpr auto operator<=>(const Money&) const = default;

 private:
  constexpr explicit Money(int64_t cents) : cents_(cents) {}
  int64_t cents_ = 0;
};

// "-1234.56" style text with exactly two decimals, for messages and tests.
std::string ToString(Money m);

}  // namespace kav
