// The built-in demo clip: a keyed figure (opaque, with a soft alpha edge)
// over a transparent background, as keyed footage reaches a VJ host. It
// walks in, decelerates and stops, turns round, then walks off again, so
// that every effect driven by a person mask, by motion or by inertia has
// something to act on. Drawn on the CPU, so every run is identical.
#pragma once

#include "host/Image.h"

namespace ffglhost {

inline constexpr double kDemoClipSeconds = 6.0;
inline constexpr int kDemoWidth = 640;
inline constexpr int kDemoHeight = 360;

// The clip at `seconds` (it repeats every kDemoClipSeconds), premultiplied,
// bottom row first.
Image DemoFrame(double seconds, int width, int height);
// The same picture drawn into `out`, which is made width x height; a
// picture of that size already is reused, so that drawing frame after
// frame allocates nothing.
void DrawDemoFrame(double seconds, int width, int height, Image& out);

}  // namespace ffglhost
