// Display pictures (TRANSFORM): how a value is shown under a picture such as
// "99,999,999.99", "9999", "@!" or "!!!!".
#pragma once

#include <string>
#include <string_view>

#include "platform/values/money.h"

namespace kav {

// A number under a numeric picture: "9" a digit (leading zeros as blanks),
// "." the decimal point, "," a thousands separator shown only between digits,
// other characters fixed. A negative value keeps its "-" in front of the first
// digit. A value too wide for the picture is shown without its thousands
// separators when it fits the picture's width so ("-50000000.00" under
// "99,999,999.99"), and as the picture's width of "*" when even that does not.
// Every screen and report shows its numbers through here, so all follow it.
std::string TRANSFORM(double n, std::string_view picture);
std::string TRANSFORM(Money m, std::string_view picture);

// Text under a character picture: "@!" upper-cases the whole value; in a
// template "!" upper-cases that position, "9", "A", "N", "X" show the
// character, any other character of the template is shown as itself.
std::string TRANSFORM(std::string_view text, std::string_view picture);

}  // namespace kav
