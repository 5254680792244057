// The demo clip through two instances of one plugin side by side, Inertia 0
// and another value, frame by frame: how much the inertia breaks the lines
// and how much of the picture it moves. The whole-clip inertia test and the
// inertia benchmark share it, so that both measure the same way.
#pragma once

#include "host/Host.h"
#include "host/PluginLibrary.h"

namespace kyvitest {

struct DemoInertia {
  long fragmentsStill = 0;   // line fragments over the clip at Inertia 0
  long fragmentsMoving = 0;  // the same at the other value
  double differingAtAll = 0.0;  // mean share of pixels that differ at all
  double differingClearly = 0.0;  // mean share that differ by more than 8 levels
  int failedFrame = -1;      // the first frame either instance failed, else -1
};

// `frames` frames of the demo clip at `fps` (host time frame / fps), drawn
// at width x height. Stops at the first frame that fails.
DemoInertia CompareInertiaOnDemo(ffglhost::PluginLibrary& library, ffglhost::Host& host, float inertia, int frames,
                                 int width, int height, double fps);

}  // namespace kyvitest
