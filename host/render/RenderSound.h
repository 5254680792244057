// The sound's part in a render. Before the first frame the track is
// analysed (the input's own sound, or --audio) from 30 s before the render
// to 30 s after it, so that tempo and beats can be settled by looking
// ahead. Before each frame: the tempo and bar
// phase for the plugin's clock, the linked parameters' values, a row of
// the trace and a column of the plot. Without sound, or with silence, the
// tempo stays 120, the bar phase runs at that tempo from host time 0 and
// every feature is 0.
#pragma once

#include "host/ParameterFile.h"
#include "host/SoundLink.h"
#include "host/SoundTimeline.h"
#include "host/SoundTrace.h"
#include "host/render/Options.h"
#include "host/render/SoundPlot.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ffglhost {
class MediaReader;
class PluginInstance;
class PluginLibrary;
struct FrameSettings;
}  // namespace ffglhost

namespace ffglrender {

class Automation;
struct Plan;

// The links of a render: the parameter file's, then --link's (a later link
// of a parameter replaces an earlier one). Throws ffglhost::HostError
// naming a link that cannot be.
std::vector<ffglhost::SoundLink> RenderLinks(const Options& options, const ffglhost::PluginLibrary& library,
                                             const std::vector<ffglhost::ParameterFileEntry>& fromFile);

class RenderSound {
 public:
  // Reads and analyses the sound and checks the links (file links first,
  // then --link). Throws ffglhost::HostError for a link that cannot be or
  // sound that cannot be read. Prints one line when the render has no sound
  // to follow, unless quiet.
  RenderSound(const Options& options, const Plan& plan, const ffglhost::MediaReader* reader,
              const ffglhost::PluginLibrary& library, const std::vector<ffglhost::ParameterFileEntry>& fromFile);
  ~RenderSound();

  const std::vector<ffglhost::SoundLink>& Links() const { return follower_.Links(); }
  // The rate of the sound followed (44100 without one), for SET_SAMPLERATE.
  int SampleRate() const { return sampleRate_; }
  // Seconds spent reading and analysing the sound.
  double AnalysisSeconds() const { return analysisSeconds_; }

  // Before frame `frame` at host time `seconds`: the clock's tempo and bar
  // phase, linked values sent unless a --set-at change has taken the
  // parameter over, the trace row and the plot column. Allocates nothing.
  void Frame(int frame, double seconds, ffglhost::PluginInstance& instance, const Automation& automation,
             ffglhost::FrameSettings& clock);
  // Links start again from their first frame (a contact sheet's next cell).
  void Restart() { follower_.Restart(); }
  // Completes the trace and writes the plot. Throws ffglhost::HostError.
  void Finish();

 private:
  void Analyse(const std::string& path, double origin, bool required, const Plan& plan);

  double frameSeconds_;
  std::optional<ffglhost::SoundTimeline> timeline_;  // none without sound
  double trackOffset_ = 0.0;                          // track time = host time + this
  int sampleRate_ = 44100;
  double analysisSeconds_ = 0.0;
  ffglhost::LinkFollower follower_;
  std::unique_ptr<ffglhost::SoundTrace> trace_;
  std::unique_ptr<SoundPlot> plot_;
  std::optional<std::string> plotPath_;
  std::vector<float> linkedValues_;
};

}  // namespace ffglrender
