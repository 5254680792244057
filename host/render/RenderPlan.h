// What a render will make, worked out from the command line and the input
// before anything is drawn: the frame size and rate, how many frames, the
// output names and their encoding, the depth of its pictures.
#pragma once

#include "host/render/Options.h"
#include "host/render/VideoWriter.h"

#include <optional>
#include <string>
#include <vector>

namespace ffglhost {
class MediaReader;
}

namespace ffglrender {
class OutputGuard;

struct Plan {
  int width = 0, height = 0;
  double fps = 0.0;
  bool fastestOfVariableRate = false;  // fps is the fastest of an input whose rate varies
  double start = 0.0;       // host time and input position of the first frame
  int frames = 1;           // exact, or an estimate when untilInputEnds
  // Frames are numbered on the whole render: this run's frame 0 is frame
  // `offset` there, at host time start + offset / fps. A piece of a longer
  // render renders its first `preroll` frames without writing them; ramps
  // run from frame rampFirst to rampLast of the whole.
  bool piece = false;
  int offset = 0;
  int preroll = 0;
  int rampFirst = 0, rampLast = 0;
  bool untilInputEnds = false;
  std::string input;        // for messages; empty for the demo clip
  std::string output;
  std::optional<std::string> still;  // a second output: one frame as .png, over black like the video
  int stillFrame = 0;
  VideoSettings video;
  // 16 bits a channel from decoding to encoding when the input or the
  // output holds more than 8, so that no level is lost; else 8.
  ffglhost::SampleDepth depth = ffglhost::SampleDepth::k8;
};

// Throws ffglhost::HostError for encoder choices the output cannot take.
// Prints a note when an odd size is rounded to even for the encoder.
Plan MakePlan(const Options& options, const ffglhost::MediaReader* reader, const OutputGuard& guard);

// Every file the render will write, to be claimed before it starts.
std::vector<std::string> NamesToClaim(const Plan& plan);

}  // namespace ffglrender
