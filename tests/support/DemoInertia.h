// A clip through two instances of one plugin side by side, Inertia 0 and
// another value, frame by frame: how much the inertia breaks the lines and
// how much of the picture it moves. The whole-clip inertia test and the
// inertia benchmark share it, so that both measure the same way.
#pragma once

#include "host/Host.h"
#include "host/Image.h"
#include "host/PluginLibrary.h"

#include <functional>
#include <vector>

namespace kyvitest {

// Shares of the picture one frame's two outputs differ in.
struct FrameDifference {
  double atAll = 0.0;    // any channel differs
  double clearly = 0.0;  // some channel differs by more than 8 levels
};

struct DemoInertia {
  long fragmentsStill = 0;   // line fragments over the clip at Inertia 0
  long fragmentsMoving = 0;  // the same at the other value
  double differingAtAll = 0.0;  // mean share of pixels that differ at all
  double differingClearly = 0.0;  // mean share that differ by more than 8 levels
  int failedFrame = -1;      // the first frame either instance failed, else -1
  int frames = 0;            // frames compared (fewer than asked when the clip ended)
  std::vector<FrameDifference> perFrame;  // one entry per frame compared
};

// The input at host time `seconds`, drawn at the size asked for into `out`;
// false once the clip has ended.
using FrameSource = std::function<bool(double seconds, int width, int height, ffglhost::Image& out)>;

// Up to `frames` frames of `source` at `fps` (host time frame / fps), drawn
// at width x height. Stops at the first frame that fails or when the clip
// ends.
DemoInertia CompareInertia(ffglhost::PluginLibrary& library, ffglhost::Host& host, float inertia, int frames,
                           int width, int height, double fps, const FrameSource& source);

// The same on the render command's demo clip.
DemoInertia CompareInertiaOnDemo(ffglhost::PluginLibrary& library, ffglhost::Host& host, float inertia, int frames,
                                 int width, int height, double fps);

}  // namespace kyvitest
