// Colour strings of the console: "standard,enhanced,border", each part a
// foreground/background pair written as attribute numbers ("7/0,0/7,0") or in
// letters (N B G BG R RB GR W, "+" bright, "*" blink: "W+/B,N/W,N").
// An attribute is the PC's byte: foreground in bits 0-3, background in bits
// 4-6, blink in bit 7.
#pragma once

#include <cstdint>
#include <string_view>

namespace kav {

struct Colour {
  uint8_t standard = 0x07;  // light grey on black
  uint8_t enhanced = 0x70;  // black on light grey: the entry field being edited
  uint8_t border = 0x00;
  bool operator==(const Colour&) const = default;
};

// One "fg/bg" pair to an attribute. Returns false, leaving *attr alone, when
// the text is not a colour.
bool ParseAttribute(std::string_view pair, uint8_t* attr);

// A colour string applied over `base`: a part that is missing, empty or not a
// colour keeps the base's part, so a damaged setting never stops a screen.
Colour ParseColour(std::string_view text, Colour base = Colour{});

}  // namespace kav
