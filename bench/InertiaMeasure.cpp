// What the inertia does to the real effect's picture on the render
// command's demo clip (a walking figure) or on any clip, in process: the
// clip goes through two instances of the plugin that take turns, one at
// Inertia 0 and one at another Inertia, and for each frame both outputs are
// measured with the tests' own counters. Prints the line fragments per frame
// of each and their ratio (the inertia must not break the lines), and the
// share of pixels that differ at all and by more than 8 levels (the inertia
// must still show); with --per-frame also both shares of every frame, to
// see what an event in the clip (a cut, a flash) does to them.
//   inertia_measure [PLUGIN] [--inertia X] [--frames N] [--size WxH] [--fps F]
//                   [--clip FILE] [--per-frame]
// PLUGIN defaults to the Kyvi Quorvelin built with this tool, so that the
// same clip can be measured through older builds of the plugin. A clip is
// drawn at its own size and rate unless --size and --fps say otherwise, and
// measured to its end unless --frames stops sooner.
#include "host/Host.h"
#include "host/PluginLibrary.h"
#include "host/MediaReader.h"
#include "tests/support/DemoInertia.h"

#include <memory>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

int main(int argc, char** argv) {
  std::string plugin = KYVI_QUORVELIN_PATH;
  float inertia = 1.0f;
  int frames = -1, width = -1, height = -1;
  double fps = -1.0;
  std::string clip;
  bool perFrame = false;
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
    } else if (std::strcmp(argv[i], "--clip") == 0 && hasValue) {
      clip = argv[++i];
    } else if (std::strcmp(argv[i], "--per-frame") == 0) {
      perFrame = true;
    } else if (argv[i][0] != '-') {
      plugin = argv[i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [PLUGIN] [--inertia X] [--frames N] [--size WxH] [--fps F] [--clip FILE] "
                   "[--per-frame]\n",
                   argv[0]);
      return 2;
    }
  }
  try {
    std::unique_ptr<ffglhost::MediaReader> reader;
    if (!clip.empty()) {
      reader = std::make_unique<ffglhost::MediaReader>(clip);
      if (width < 0) width = reader->Width(), height = reader->Height();
      if (fps < 0.0) fps = reader->FrameRate().value_or(30.0);
      if (frames < 0) frames = 1 << 30;
    }
    if (width < 0) width = 640, height = 360;
    if (fps < 0.0) fps = 30.0;
    if (frames < 0) frames = 180;
    if (frames <= 0 || width <= 0 || height <= 0 || !(fps > 0.0)) {
      std::fprintf(stderr, "frames, size and rate must be positive\n");
      return 2;
    }
    ffglhost::Host host;
    ffglhost::PluginLibrary library(plugin);
    const kyvitest::DemoInertia demo =
        reader ? kyvitest::CompareInertia(library, host, inertia, frames, width, height, fps,
                                          [&](double seconds, int w, int h, ffglhost::Image& out) {
                                            return reader->PictureAt(seconds, w, h, out);
                                          })
               : kyvitest::CompareInertiaOnDemo(library, host, inertia, frames, width, height, fps);
    if (demo.failedFrame >= 0) {
      std::fprintf(stderr, "frame %d failed\n", demo.failedFrame);
      return 1;
    }
    frames = demo.frames;
    if (perFrame) {
      std::printf("frame  differing at all %%  by more than 8 levels %%\n");
      for (std::size_t i = 0; i < demo.perFrame.size(); ++i)
        std::printf("%5zu  %8.2f  %8.2f\n", i, 100.0 * demo.perFrame[i].atAll, 100.0 * demo.perFrame[i].clearly);
    }
    const auto fragmentsStill = static_cast<double>(demo.fragmentsStill);
    const auto fragmentsMoving = static_cast<double>(demo.fragmentsMoving);
    std::printf("%s, %s, %dx%d, %d frames at %.3f fps, Inertia 0 against %.2f\n", plugin.c_str(),
                clip.empty() ? "demo clip" : clip.c_str(), width, height, frames, fps,
                static_cast<double>(inertia));
    const double counted = frames > 0 ? frames : 1.0;
    std::printf("fragments per frame: %.1f against %.1f, ratio %.2f\n", fragmentsStill / counted,
                fragmentsMoving / counted, fragmentsMoving / (fragmentsStill > 0.0 ? fragmentsStill : 1.0));
    std::printf("pixels differing: %.2f %% at all, %.2f %% by more than 8 levels\n", 100.0 * demo.differingAtAll,
                100.0 * demo.differingClearly);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
