#include "host/render/RenderSound.h"

#include "host/FFmpegUtil.h"
#include "host/HostError.h"
#include "host/MediaReader.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/SoundAnalyser.h"
#include "host/SoundDecoder.h"
#include "host/render/Automation.h"
#include "host/render/RenderPlan.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ffglrender {
namespace {

// How far before and after the render the sound is analysed: enough for
// the tracker to settle and for the tempo around the last frame.
constexpr double kLeadSeconds = 30.0;

std::vector<PlotLane> LinkedLanes(const std::vector<ffglhost::SoundLink>& links, const ffglhost::PluginLibrary& library) {
  std::vector<PlotLane> lanes;
  for (const ffglhost::SoundLink& l : links) {
    const ffglhost::ParameterInfo& p = library.Parameters()[l.index];
    lanes.push_back({p.name + " (" + std::string(ffglhost::SoundFeatureName(l.feature)) + ")", p.min, p.max, {}});
  }
  return lanes;
}

// True for an input that could hold sound: not the demo, a still or a sequence.
bool MayHaveSound(const ffglhost::MediaReader* reader) { return reader && !reader->IsStill() && !reader->IsSequence(); }

}  // namespace

std::vector<ffglhost::SoundLink> RenderLinks(const Options& o, const ffglhost::PluginLibrary& library,
                                             const std::vector<ffglhost::ParameterFileEntry>& fromFile) {
  std::vector<ffglhost::SoundLink> links;
  for (const ffglhost::ParameterFileEntry& e : fromFile)
    if (e.link) ffglhost::AddSoundLink(links, *e.link);
  for (const std::string& text : o.links) ffglhost::AddSoundLink(links, ffglhost::ParseSoundLink(text, library.Parameters()));
  return links;
}

RenderSound::RenderSound(const Options& o, const Plan& plan, const ffglhost::MediaReader* reader,
                         const ffglhost::PluginLibrary& library, const std::vector<ffglhost::ParameterFileEntry>& fromFile)
    : frameSeconds_(1.0 / plan.fps), follower_(RenderLinks(o, library, fromFile)), linkedValues_(follower_.Links().size()) {
  const bool wanted = o.audio || !follower_.Empty() || o.trace || o.plot;
  const auto started = std::chrono::steady_clock::now();
  // The analysis decodes the sound only to listen to it: what FFmpeg says
  // about damage in it is no problem of the render's (copied sound goes out
  // as it came in; re-encoded sound is decoded again, and reported, then).
  std::vector<std::string> before = ffglhost::TakeFFmpegMessages();
  std::string source;
  if (o.audio) {
    source = *o.audio;
    Analyse(*o.audio, 0.0, true, plan);
  } else if (MayHaveSound(reader)) {
    source = *o.input;
    Analyse(*o.input, reader->FirstPictureSeconds(), false, plan);
  }
  (void)ffglhost::TakeFFmpegMessages();
  ffglhost::PutBackFFmpegMessages(std::move(before));
  analysisSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!timeline_ && (wanted || MayHaveSound(reader)) && !o.quiet)
    std::printf("No sound%s%s: tempo 120 bpm, sound features 0\n", source.empty() ? "" : " in ", source.c_str());
  else if (timeline_ && timeline_->Silent()) {
    if (!o.quiet) std::printf("The sound of %s is silent: tempo 120 bpm, sound features 0\n", source.c_str());
    timeline_.reset();
  }
  if (o.trace) trace_ = std::make_unique<ffglhost::SoundTrace>(*o.trace, library.Parameters());
  if (o.plot) {
    plot_ = std::make_unique<SoundPlot>(LinkedLanes(follower_.Links(), library), plan.frames);
    plotPath_ = o.plot;
  }
}

RenderSound::~RenderSound() = default;

// The sound from kLeadSeconds before the render to kLeadSeconds after it
// (`origin`: where host time 0 stands on the file's clock). The input's own
// sound that cannot be decoded only costs the features, with a warning.
void RenderSound::Analyse(const std::string& path, double origin, bool required, const Plan& plan) {
  // From before the whole render's start even for a later piece of it: the
  // analysis runs forward, and a piece must hear exactly what the whole
  // render hears (the same beats, counted from the same downbeat).
  const double from = std::max(0.0, origin + plan.start - kLeadSeconds);
  const double until = plan.untilInputEnds ? std::numeric_limits<double>::infinity()
                                           : origin + plan.start + (plan.offset + plan.frames) / plan.fps + kLeadSeconds;
  std::unique_ptr<ffglhost::SoundDecoder> decoder;
  try {
    decoder = ffglhost::SoundDecoder::Open(path, nullptr, from);
  } catch (const ffglhost::HostError& error) {
    if (required) throw;
    std::fprintf(stderr, "ffgl-render: warning: %s; the effect follows no sound\n", error.what());
    return;
  }
  if (!decoder && required) throw ffglhost::HostError("--audio " + path + " holds no sound");
  if (!decoder) return;
  ffglhost::SoundAnalyser analyser;
  timeline_ = ffglhost::SoundAnalyser::MakeTimeline();
  timeline_->Reserve(std::min(decoder->DurationSeconds(), until - from) + 1.0);
  std::vector<float> piece;
  std::size_t fed = 0;
  while (decoder->Read(piece)) {
    analyser.Feed(piece.data(), piece.size(), *timeline_);
    fed += piece.size();
    if (decoder->FirstSampleSeconds() + static_cast<double>(fed) / ffglhost::kAnalysisRate > until) break;
  }
  trackOffset_ = origin - decoder->FirstSampleSeconds();
  sampleRate_ = decoder->SourceRate();
}

void RenderSound::Frame(int frame, double seconds, ffglhost::PluginInstance& instance, const Automation& automation,
                        ffglhost::FrameSettings& clock) {
  ffglhost::SoundFeatures f;
  if (timeline_) {
    f = timeline_->At(seconds + trackOffset_, true);
  } else {
    // A steady bar from host time 0, as without sound.
    f.barPhase = static_cast<float>(std::fmod(seconds * ffglhost::kDefaultBpm / 60.0 / ffglhost::kBeatsPerBar, 1.0));
  }
  clock.bpm = f.bpm;
  clock.barPhase = f.barPhase;
  follower_.Step(f, frame == 0 ? 0.0 : frameSeconds_);
  follower_.Apply(instance, [&](FFUInt32 index) { return automation.ChangedBy(index, seconds); });
  for (std::size_t i = 0; i < linkedValues_.size(); ++i) linkedValues_[i] = instance.Values()[follower_.Links()[i].index];
  if (trace_) trace_->Row(seconds, f, instance.Values());
  if (plot_) plot_->Add(seconds, f, linkedValues_.data());
}

void RenderSound::Finish() {
  if (trace_) trace_->Finish();
  if (plot_) plot_->Write(*plotPath_);
}

}  // namespace ffglrender
