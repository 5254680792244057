/*
 * Renders the same clip through two instances of one plugin, one with Inertia 0 and one with the
 * value asked for, and compares their outputs frame by frame. Each frame draws the input once,
 * passes it to both instances with the same settings, then adds up line fragments for each output
 * and the share of pixels that differ at thresholds 0 and 8. The per-frame shares are summed while
 * the clip runs and divided by the frame count at the end. CompareInertiaOnDemo fills in the demo
 * clip as the source.
 */
#include "tests/support/DemoInertia.h"

#include "host/PluginInstance.h"
#include "host/DemoClip.h"
#include "tests/support/PictureMeasures.h"

namespace kyvitest {

DemoInertia CompareInertia(ffglhost::PluginLibrary& library, ffglhost::Host& host, float inertia, int frames,
                           int width, int height, double fps, const FrameSource& source) {
  // Both instances share the library and host and get the same size, so any difference between
  // their outputs comes from the Inertia value alone.
  ffglhost::PluginInstance still(library, host, width, height);
  ffglhost::PluginInstance moving(library, host, width, height);
  still.SetParameter("Inertia", 0.0f);
  moving.SetParameter("Inertia", inertia);
  DemoInertia result;
  const double pixels = static_cast<double>(width) * height;
  ffglhost::Image input;
  for (int frame = 0; frame < frames; ++frame) {
    ffglhost::FrameSettings settings;
    // Host time comes from the frame index, so frame 30 at 30 fps is 1.0 s and the outcome does
    // not depend on wall-clock time.
    settings.time = frame / fps;
    // When the source ends the clip, the loop stops; result.frames then counts only the frames
    // actually compared.
    if (!source(settings.time, width, height, input)) break;
    const ffglhost::FrameResult a = still.Process(input, settings);
    const ffglhost::FrameResult b = moving.Process(input, settings);
    // The function returns at once, so the two differing shares are not divided by the frame
    // count, and frames counts only the frames before the failed one.
    if (!a.Succeeded() || !b.Succeeded()) {
      result.failedFrame = frame;
      return result;
    }
    result.fragmentsStill += LineFragments(a.output);
    result.fragmentsMoving += LineFragments(b.output);
    // A threshold of 0 counts pixels where any channel differs at all; 8 counts those where some
    // channel differs by more than 8 levels. Each count is divided by the pixel count to give a
    // share.
    const FrameDifference difference{static_cast<double>(DifferingPixels(a.output, b.output, 0)) / pixels,
                                     static_cast<double>(DifferingPixels(a.output, b.output, 8)) / pixels};
    result.perFrame.push_back(difference);
    result.differingAtAll += difference.atAll;
    result.differingClearly += difference.clearly;
    ++result.frames;
  }
  // Skipped when no frame was compared, so an empty clip leaves both means at 0 instead of
  // dividing by zero.
  if (result.frames > 0) {
    result.differingAtAll /= result.frames;
    result.differingClearly /= result.frames;
  }
  return result;
}

DemoInertia CompareInertiaOnDemo(ffglhost::PluginLibrary& library, ffglhost::Host& host, float inertia, int frames,
                                 int width, int height, double fps) {
  // The demo source always returns true, so only the frame count or a failed frame ends the run.
  return CompareInertia(library, host, inertia, frames, width, height, fps,
                        [](double seconds, int w, int h, ffglhost::Image& out) {
                          ffglhost::DrawDemoFrame(seconds, w, h, out);
                          return true;
                        });
}

}  // namespace kyvitest
