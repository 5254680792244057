// How the physics field follows the demo clip's walking figure, frame by
// frame, through the field probe: the figure's true horizontal velocity
// (from the alpha centroid of the input) and the displacement an ideal
// spring with the field's constants would have under that motion, against
// the body means of the measured velocity and displacement.
//   inertia_trace [PROBE] [--frames N] [--every K]
#include "host/DemoClip.h"
#include "host/Host.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "tests/support/FieldProbeAccess.h"
#include "tests/support/PictureMeasures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

}  // namespace

int main(int argc, char** argv) {
  std::string probe = KYVI_FIELD_PROBE_PATH;
  int frames = 180, every = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--every") == 0 && i + 1 < argc) every = std::max(1, std::atoi(argv[++i]));
    else probe = argv[i];
  }
  constexpr int kWidth = 640, kHeight = 360;
  constexpr double kFps = 30.0, kDt = 1.0 / kFps;
  try {
    ffglhost::Host host;
    ffglhost::PluginLibrary library(probe);
    ProbeAccess access(probe);
    ffglhost::PluginInstance instance(library, host, kWidth, kHeight);
    instance.SetParameter("Inertia", 1.0f);
    std::vector<double> centre, velocity, displacement;
    for (int frame = 0; frame < frames; ++frame) {
      ffglhost::FrameSettings settings;
      settings.time = frame * kDt;
      const ffglhost::Image input = ffglhost::DemoFrame(settings.time, kWidth, kHeight);
      if (!instance.Process(input, settings).Succeeded()) return 1;
      centre.push_back(std::max(kyvitest::AlphaCentroidX(input), 0.0) / input.width);
      const FieldCapture physics = access.Read(ProbeAccess::kPhysics);
      const FieldCapture mask = access.Read(ProbeAccess::kMask);
      double v = 0.0, d = 0.0;
      int count = 0;
      for (int y = 0; y < physics.height; ++y)
        for (int x = 0; x < physics.width; ++x) {
          if (mask.At(x, y)[1] <= 0.5f) continue;
          v += physics.At(x, y)[0];
          d += physics.At(x, y)[2];
          ++count;
        }
      velocity.push_back(count > 0 ? v / count : 0.0);
      displacement.push_back(count > 0 ? d / count : 0.0);
    }
    // The ideal spring under the centroid's acceleration: the same step,
    // stiffness, damping and drive as the field.
    const double k = 101.0, damping = 2.0 * 0.35 * std::sqrt(k);
    double springD = 0.0, springV = 0.0, sumIdeal = 0.0, sumMeasured = 0.0;
    std::printf("frame  true v  meas v  ideal D  meas D   (uv/s, uv)\n");
    for (int f = 1; f + 1 < frames; ++f) {
      const double trueV = (centre[f + 1] - centre[f - 1]) / (2.0 * kDt);
      const double acc = std::fmin(6.0, std::fmax(-6.0, (centre[f + 1] - 2.0 * centre[f] + centre[f - 1]) / (kDt * kDt)));
      springV += (-k * springD - damping * springV - 3.0 * acc) * kDt;
      springD += springV * kDt;
      sumIdeal += std::fabs(springD);
      sumMeasured += std::fabs(displacement[f]);
      if (f % every == 0)
        std::printf("%5d  %6.3f  %6.3f  %7.4f  %7.4f\n", f, trueV, velocity[f], springD, displacement[f]);
    }
    std::printf("mean |D|: ideal %.4f, measured %.4f\n", sumIdeal / (frames - 2), sumMeasured / (frames - 2));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
