// Measures of a rendered picture that the inertia tests and the picture
// benchmarks share, so that both count the same way.
//
// Pictures are the host's premultiplied RGBA8, which reads as the picture
// over black. Pictures of different sizes are not compared: DifferingPixels
// and MeanDifference return -1 for them.
#pragma once

#include "host/Image.h"

#include <cstdint>
#include <vector>

namespace kyvitest {

// Bright pixels (luma of the picture over black at least 128) in horizontal
// runs of at most 3 pixels: what thin lines leave when they break up.
long LineFragments(const ffglhost::Image& image);
// The same, counting only the fragment pixels whose entry in `where` (one
// per pixel, rows as the picture's) is not 0; runs are still judged whole,
// so a region's border cuts no line short. -1 when `where` does not match
// the picture's size.
long LineFragments(const ffglhost::Image& image, const std::vector<std::uint8_t>& where);

// Where two pictures differ by more than `levels` in some channel, taken in
// square tiles of `tile` pixels and grown by one tile all round: one entry
// per pixel, 1 inside such tiles. Empty when the sizes differ or tile < 1.
std::vector<std::uint8_t> DifferingTiles(const ffglhost::Image& a, const ffglhost::Image& b, int levels, int tile);

// Share of all pixels that are bright (luma over black at least 128); 0 for
// an empty picture.
double BrightShare(const ffglhost::Image& image);

// Separate bright runs down one column: the lines that cross it.
int LinesInColumn(const ffglhost::Image& image, int x);

// Pixels where any channel differs by more than `levels`; -1 when the sizes
// differ.
long DifferingPixels(const ffglhost::Image& a, const ffglhost::Image& b, int levels);

// The mean absolute difference of all channels of all pixels, in levels;
// -1 when the sizes differ.
double MeanDifference(const ffglhost::Image& a, const ffglhost::Image& b);

// Alpha-weighted mean column in pixels (pixel centres at x + 0.5): where a
// keyed body appears to be. -1 for a picture with no coverage at all.
double AlphaCentroidX(const ffglhost::Image& image);

}  // namespace kyvitest
