// Drawing primitives: filled rectangles, double frames, panels and buttons in
// a raised and a pressed look. They take every position, colour and text as
// arguments, keep no state, and draw only through the console services, one
// cursor move and one character per cell, so a drawing never wraps.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/cp866.h"

namespace tui {

// The glyphs of the panels and buttons, FullBlock and the half blocks, are
// in base/cp866.h.

// Frame characters, in this order: top-left, top-right, bottom-left,
// bottom-right corner, horizontal edge, vertical edge.
inline constexpr auto DoubleFrame = Cp866("╔╗╚╝═║");

void FillRect(std::uint8_t ch, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int colour);
void DrawFrame(std::string_view frameChars, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               int colour);
void DrawCustomPanel(std::uint8_t fillChar, std::string_view frameChars, std::int16_t x1, std::int16_t y1,
                     std::int16_t x2, std::int16_t y2, int background, int frameColour);
void DrawPanel(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int background, int frameColour);

// A button: face on row y1, shadow on row y2 and in column x2 + 1.
// `background` is the colour around the button, showing in the shadow cells.
void DrawButton(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int background,
                std::string_view caption);
// The pressed look: face one column right, red, caption yellow; ends with a 300 ms wait.
void DrawButtonPressed(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int background,
                       std::string_view caption);

}  // namespace tui
