/*
 * Ties the chosen sound source, the link follower and the optional trace to each played frame.
 * Frame gives the source the clip's clock, steps the follower, and writes the tempo into the frame
 * settings and each linked value into the panel. Trace records a row per frame, and Finish closes
 * the trace.
 */
#include "host/play/PlaySound.h"

#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/play/ParameterPanel.h"

namespace ffglplay {
namespace {

SoundChoice Choice(const PlayOptions& o) {
  SoundChoice choice;
  // A live device takes precedence over the clip's sound; with neither, no source is named.
  if (o.audioIn) choice.device = o.audioIn;
  else if (o.input) choice.clip = o.input;
  choice.play = o.sound;
  return choice;
}

}  // namespace

PlaySound::PlaySound(const PlayOptions& o, const ffglhost::PluginLibrary& library, std::vector<ffglhost::SoundLink> links)
    : sound_(Choice(o)), follower_(std::move(links)) {
  if (o.trace) trace_ = std::make_unique<ffglhost::SoundTrace>(*o.trace, library.Parameters());
}

void PlaySound::Frame(double clipSeconds, double interval, bool paused, ParameterPanel& panel,
                      ffglhost::FrameSettings& settings) {
  sound_.SetClock(clipSeconds, paused);
  // While paused, the features and the follower hold still, so the same linked values are applied
  // again each frame.
  if (!paused) {
    features_ = sound_.At(clipSeconds);
    follower_.Step(features_, interval);
  }
  settings.bpm = features_.bpm;
  settings.barPhase = features_.barPhase;
  // Each linked value goes through panel.Set every frame, overriding whatever was chosen in the
  // panel for that parameter.
  for (std::size_t i = 0; i < follower_.Links().size(); ++i) panel.Set(follower_.Links()[i].index, follower_.Value(i));
}

void PlaySound::Trace(double playSeconds, const std::vector<float>& values) {
  if (trace_) trace_->Row(playSeconds, features_, values);
}

void PlaySound::Finish() {
  if (trace_) trace_->Finish();
}

}  // namespace ffglplay
