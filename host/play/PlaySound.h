// The sound's part in ffgl-play, frame by frame: the features heard at the
// clip's moment (LiveSound), the tempo and bar phase for the plugin's
// clock, linked parameters moved through the panel (so their sliders move
// with the sound) and a row of the trace.
#pragma once

#include "host/SoundLink.h"
#include "host/SoundTrace.h"
#include "host/play/LiveSound.h"
#include "host/play/PlayOptions.h"

#include <memory>
#include <vector>

namespace ffglhost {
class PluginLibrary;
struct FrameSettings;
}  // namespace ffglhost

namespace ffglplay {

class ParameterPanel;

class PlaySound {
 public:
  // Opens the sound (see LiveSound) and the trace. `links` are checked
  // already. Throws ffglhost::HostError.
  PlaySound(const PlayOptions& options, const ffglhost::PluginLibrary& library, std::vector<ffglhost::SoundLink> links);

  int SampleRate() const { return sound_.SampleRate(); }
  const std::vector<ffglhost::SoundLink>& Links() const { return follower_.Links(); }
  // Links loaded from a parameter file replace the ones in force.
  void SetLinks(std::vector<ffglhost::SoundLink> links) { follower_ = ffglhost::LinkFollower(std::move(links)); }
  // The link editor's changes.
  void SetLink(ffglhost::SoundLink link) { follower_.Set(std::move(link)); }
  void Unlink(FFUInt32 index) { follower_.Remove(index); }
  // The features of the last frame.
  const ffglhost::SoundFeatures& Features() const { return features_; }

  // Before a frame at `clipSeconds` on the clip's clock, `interval`
  // seconds after the last one: the clock's tempo and bar phase, linked
  // values into the panel. Paused, the sound holds.
  void Frame(double clipSeconds, double interval, bool paused, ParameterPanel& panel, ffglhost::FrameSettings& settings);
  // The trace's row for the frame just sent.
  void Trace(double playSeconds, const std::vector<float>& values);
  // Completes the trace. Throws ffglhost::HostError.
  void Finish();

 private:
  LiveSound sound_;
  ffglhost::LinkFollower follower_;
  std::unique_ptr<ffglhost::SoundTrace> trace_;
  ffglhost::SoundFeatures features_;
};

}  // namespace ffglplay
