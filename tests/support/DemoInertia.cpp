#include "tests/support/DemoInertia.h"

#include "host/PluginInstance.h"
#include "host/render/DemoClip.h"
#include "tests/support/PictureMeasures.h"

namespace kyvitest {

DemoInertia CompareInertiaOnDemo(ffglhost::PluginLibrary& library, ffglhost::Host& host, float inertia, int frames,
                                 int width, int height, double fps) {
  ffglhost::PluginInstance still(library, host, width, height);
  ffglhost::PluginInstance moving(library, host, width, height);
  still.SetParameter("Inertia", 0.0f);
  moving.SetParameter("Inertia", inertia);
  DemoInertia result;
  const double pixels = static_cast<double>(width) * height;
  for (int frame = 0; frame < frames; ++frame) {
    ffglhost::FrameSettings settings;
    settings.time = frame / fps;
    const ffglhost::Image input = ffglrender::DemoFrame(settings.time, width, height);
    const ffglhost::FrameResult a = still.Process(input, settings);
    const ffglhost::FrameResult b = moving.Process(input, settings);
    if (!a.Succeeded() || !b.Succeeded()) {
      result.failedFrame = frame;
      return result;
    }
    result.fragmentsStill += LineFragments(a.output);
    result.fragmentsMoving += LineFragments(b.output);
    result.differingAtAll += static_cast<double>(DifferingPixels(a.output, b.output, 0)) / pixels;
    result.differingClearly += static_cast<double>(DifferingPixels(a.output, b.output, 8)) / pixels;
  }
  if (frames > 0) {
    result.differingAtAll /= frames;
    result.differingClearly /= frames;
  }
  return result;
}

}  // namespace kyvitest
