/*
 * Turns dates into zero-padded year-month-day text and amounts into their plain text.
 */
#include "app/sql_connection.h"

#include <cstdio>

namespace kav {

std::string IsoDate(Date d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.Year(), d.Month(), d.Day());
  return text;
}

std::string DecimalText(Money m) { return ToString(m); }

}  // namespace kav
