// A small built-in bitmap font (5x7 pixels a character, printable ASCII) for
// labels drawn into pictures, so that no font file is needed at run time.
// Characters outside printable ASCII are drawn as '?'.
#pragma once

#include "host/Image.h"

#include <string_view>

namespace ffglrender {

constexpr int kGlyphWidth = 5, kGlyphHeight = 7;
constexpr int kGlyphAdvance = kGlyphWidth + 1;  // one column between characters

// Width in pixels of `text` at `scale`, without the gap after the last character.
int TextWidth(std::string_view text, int scale);

// Draws `text` opaque in `colour` into an 8-bit picture, its top-left corner
// at (left, top) counted from the picture's top row, each font pixel a
// `scale` x `scale` square. What falls outside the picture is left out.
void DrawText(ffglhost::Image& picture, int left, int top, std::string_view text, int scale, ffglhost::Rgba8 colour);

}  // namespace ffglrender
