// Parameter values over a render: fixed (--set NAME=VALUE), moving linearly
// from the first frame to the last (--set NAME=A..B) or changing at a moment
// of host time (--set-at T:NAME=VALUE), applied before each frame. Names
// match a parameter's name or display name, ignoring case and treating "_"
// and " " alike.
#pragma once

#include "host/render/Options.h"
#include "host/ParameterFile.h"
#include "ffgl/FFGLTypes.h"

#include <string_view>
#include <vector>

namespace ffglhost {
class PluginLibrary;
class PluginInstance;
struct ParameterInfo;
}  // namespace ffglhost

namespace ffglrender {

class Automation {
 public:
  // Checks every name and value before anything is rendered. Throws
  // ffglhost::HostError for an unknown name or a value the parameter cannot
  // take (see ParseParameterValue).
  // Values from a parameter file come first, so --set replaces them; its
  // links are RenderSound's.
  Automation(const Options& options, const ffglhost::PluginLibrary& library,
             const std::vector<ffglhost::ParameterFileEntry>& fromFile = {});

  // Every parameter's value at the first frame (host time `seconds`): the
  // plugin's defaults with the settings in force then, in table order.
  std::vector<float> FirstValues(const std::vector<ffglhost::ParameterInfo>& table, double seconds) const;
  // True when a value moves during the render (a ramp or a timed change).
  bool Moves() const;
  // True when a --set-at change of the parameter has come by host time
  // `seconds`: it then holds that value, whatever else drives it.
  bool ChangedBy(FFUInt32 index, double seconds) const;

  // Sets the values in force at `frame` of frames 0..lastFrame, at host time
  // `seconds`. Allocates nothing.
  void Apply(ffglhost::PluginInstance& instance, int frame, int lastFrame, double seconds) const;

 private:
  struct Track {
    FFUInt32 index;
    float from, to;  // equal for a fixed value
  };
  struct Change {
    double seconds;
    FFUInt32 index;
    float value;
  };
  std::vector<Track> tracks_;
  std::vector<Change> changes_;  // by time, stable for equal times
};

}  // namespace ffglrender
