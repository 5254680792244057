// ffgl-render --plot FILE.png: the sound's features and the linked
// parameters over the render's time, one lane each, on the beat grid (a
// faint line at each beat, a bright one at each bar), for a person to read
// at a glance.
#pragma once

#include "host/SoundFeatures.h"

#include <string>
#include <vector>

namespace ffglrender {

struct PlotLane {
  std::string label;
  float min = 0.0f, max = 1.0f;
  std::vector<float> values;  // one per frame
};

class SoundPlot {
 public:
  // Lanes for the features, then one per linked parameter (`linked`: its
  // label and range). Room for `frames` frames.
  SoundPlot(const std::vector<PlotLane>& linked, int frames);
  // One frame: host time, features, the linked parameters' values in the
  // order given. Allocates nothing while within the frames planned.
  void Add(double seconds, const ffglhost::SoundFeatures& features, const float* linkedValues);
  // Draws and writes the PNG (whole or not at all). Throws HostError.
  void Write(const std::string& path) const;

 private:
  std::vector<double> seconds_;
  std::vector<float> barPhase_;
  std::vector<PlotLane> lanes_;
  std::size_t featureLanes_ = 0;
};

}  // namespace ffglrender
