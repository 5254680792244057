// What the inertia does to the real effect's picture on the render
// command's demo clip (a walking figure), in process: the clip goes through
// two instances of the plugin that take turns, one at Inertia 0 and one at
// another Inertia, and for each frame both outputs are measured with the
// tests' own counters. Prints the line fragments per frame of each and
// their ratio (the inertia must not break the lines), and the share of
// pixels that differ at all and by more than 8 levels (the inertia must
// still show).
//   inertia_measure [PLUGIN] [--inertia X] [--frames N] [--size WxH] [--fps F]
// PLUGIN defaults to the Kyvi Quorvelin built with this tool, so that the
// same clip can be measured through older builds of the plugin.
#include "host/Host.h"
#include "tests/support/DemoInertia.h"
#include "host/PluginLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

int main(int argc, char** argv) {
  std::string plugin = KYVI_QUORVELIN_PATH;
  float inertia = 1.0f;
  int frames = 180, width = 640, height = 360;
  double fps = 30.0;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--inertia") == 0 && hasValue) {
      inertia = static_cast<float>(std::atof(argv[++i]));
    } else if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
      frames = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--fps") == 0 && hasValue) {
      fps = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--size") == 0 && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) width = height = 0;
    } else if (argv[i][0] != '-') {
      plugin = argv[i];
    } else {
      std::fprintf(stderr, "usage: %s [PLUGIN] [--inertia X] [--frames N] [--size WxH] [--fps F]\n", argv[0]);
      return 2;
    }
  }
  if (frames <= 0 || width <= 0 || height <= 0 || !(fps > 0.0)) {
    std::fprintf(stderr, "frames, size and rate must be positive\n");
    return 2;
  }
  try {
    ffglhost::Host host;
    ffglhost::PluginLibrary library(plugin);
    const kyvitest::DemoInertia demo = kyvitest::CompareInertiaOnDemo(library, host, inertia, frames, width, height, fps);
    if (demo.failedFrame >= 0) {
      std::fprintf(stderr, "frame %d failed\n", demo.failedFrame);
      return 1;
    }
    const auto fragmentsStill = static_cast<double>(demo.fragmentsStill);
    const auto fragmentsMoving = static_cast<double>(demo.fragmentsMoving);
    std::printf("%s, %dx%d, %d frames at %.0f fps, Inertia 0 against %.2f\n", plugin.c_str(), width, height,
                frames, fps, static_cast<double>(inertia));
    std::printf("fragments per frame: %.1f against %.1f, ratio %.2f\n", fragmentsStill / frames,
                fragmentsMoving / frames, fragmentsMoving / (fragmentsStill > 0.0 ? fragmentsStill : 1.0));
    std::printf("pixels differing: %.2f %% at all, %.2f %% by more than 8 levels\n", 100.0 * demo.differingAtAll,
                100.0 * demo.differingClearly);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
