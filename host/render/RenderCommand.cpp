#include "host/render/RenderCommand.h"

#include "host/render/AudioTrack.h"
#include "host/render/Automation.h"
#include "host/render/DemoClip.h"
#include "host/render/FFmpegUtil.h"
#include "host/Host.h"
#include "host/HostError.h"
#include "host/render/MediaReader.h"
#include "host/render/OutputGuard.h"
#include "host/render/OutputSink.h"
#include "host/render/ParameterList.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/render/PluginLocator.h"
#include "host/render/Progress.h"
#include "host/render/SequencePattern.h"
#include "host/render/VideoWriter.h"

#include "host/render/BoundedQueue.h"
#include "host/render/PboReadback.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>
#include <set>

namespace ffglrender {
using ffglhost::HostError;

namespace {

constexpr double kDefaultFps = 30.0;
constexpr double kSequenceFps = 25.0;
constexpr float kBpm = 120.0f;
// The demo still shows the figure just after it stopped, turning round.
constexpr double kDemoStillSeconds = 3.3;

struct Plan {
  int width = kDemoWidth, height = kDemoHeight;
  double fps = kDefaultFps;
  int frames = 1;          // exact, or an estimate when untilInputEnds
  bool untilInputEnds = false;
  std::string output;
  std::optional<std::string> still;  // a second output: one frame as .png, over black like the video
  int stillFrame = 0;
  VideoSettings video;
};

int SecondsToFrames(double seconds, double fps) { return std::max(1, static_cast<int>(std::lround(seconds * fps))); }

// "shots/take_%04d.png" -> "take"; "frames/%05d.png" -> "frames" (the folder).
std::string SequenceName(const std::string& pattern) {
  const std::filesystem::path path(pattern);
  std::string stem = std::regex_replace(path.stem().string(), std::regex("%0?[0-9]*d"), "");
  const auto separator = [](char c) { return c == '_' || c == '-' || c == '.' || c == ' '; };
  while (!stem.empty() && separator(stem.back())) stem.pop_back();
  while (!stem.empty() && separator(stem.front())) stem.erase(stem.begin());
  if (stem.empty()) stem = std::filesystem::absolute(path).parent_path().filename().string();
  return stem.empty() || stem.find('%') != std::string::npos ? "sequence" : stem;
}

std::string DefaultOutput(const Options& o, const OutputGuard& guard) {
  if (!o.input) return "out/demo.mp4";
  const bool pattern = o.input->find('%') != std::string::npos;
  const std::string stem = pattern ? SequenceName(*o.input) : std::filesystem::path(*o.input).stem().string();
  const std::string name = "out/" + (stem.empty() ? std::string("render") : stem);
  // An input that already lives in out/ keeps its name; the render gets another.
  return guard.IsInput(name + ".mp4") ? name + "_fx.mp4" : name + ".mp4";
}

Plan MakePlan(const Options& o, MediaReader* reader, const OutputGuard& guard) {
  Plan plan;
  if (o.size) std::tie(plan.width, plan.height) = *o.size;
  else if (reader) plan.width = reader->Width(), plan.height = reader->Height();
  if (o.fps) plan.fps = *o.fps;
  else if (reader && reader->IsSequence()) plan.fps = o.inputFps.value_or(kSequenceFps);
  else if (reader && reader->FrameRate()) plan.fps = *reader->FrameRate();
  plan.output = o.output.value_or(DefaultOutput(o, guard));
  if (o.frames) plan.frames = *o.frames;
  else if (o.duration) plan.frames = SecondsToFrames(*o.duration, plan.fps);
  else if (IsStillOutput(plan.output) || (reader && reader->IsStill())) plan.frames = 1;
  else if (reader) {
    plan.untilInputEnds = true;
    const auto duration = reader->Duration();
    plan.frames = duration && *duration > o.start ? SecondsToFrames(*duration - o.start, plan.fps) : 1;
  } else {
    plan.frames = SecondsToFrames(kDemoClipSeconds, plan.fps);
  }
  plan.video = VideoSettings{plan.width, plan.height, plan.fps, o.codec, o.crf, o.preset, o.pixFmt};
  if (const std::string container = VideoContainer(plan.output); !container.empty()) {
    const std::string pixFmt = VideoPixelFormat(container, plan.video);
    if (NeedsEvenSize(pixFmt) && (plan.width % 2 || plan.height % 2)) {
      const int width = std::max(2, plan.width & ~1), height = std::max(2, plan.height & ~1);
      std::fprintf(stderr, "ffgl-render: note: %s needs an even size; rendering %dx%d instead of %dx%d\n",
                   pixFmt.c_str(), width, height, plan.width, plan.height);
      plan.width = plan.video.width = width;
      plan.height = plan.video.height = height;
    }
  } else if (o.codec || o.crf || o.preset || o.pixFmt) {
    throw HostError("--codec, --crf, --preset and --pix-fmt apply to video outputs (.mp4, .mov, .webm)");
  }
  if (!o.output) {
    std::filesystem::path still(plan.output);
    plan.still = (still.parent_path() / (still.stem().string() + "_still.png")).string();
    const double at = reader ? plan.frames / (2.0 * plan.fps) : kDemoStillSeconds - o.start;
    plan.stillFrame = std::clamp(static_cast<int>(std::lround(at * plan.fps)), 0, plan.frames - 1);
  }
  return plan;
}

std::vector<std::string> NamesToClaim(const Plan& plan) {
  std::vector<std::string> names;
  if (const auto pattern = SequencePattern::Parse(plan.output); pattern && IsSequenceOutput(plan.output))
    for (int n = 1; n <= plan.frames; ++n) names.push_back(pattern->Name(n));
  else
    names.push_back(plan.output);
  if (plan.still) names.push_back(*plan.still);
  return names;
}

// Problems that do not stop a render; each distinct one is reported once.
class ProblemLog {
 public:
  void Add(const ffglhost::CallReport& report, int frame) {
    for (const std::string& e : report.glErrors) Report("GL", e, frame);
    for (const std::string& c : report.stateChanges) Report("GL", "GL state not restored: " + c, frame);
  }
  void AddFFmpeg(int frame) {
    for (const std::string& message : TakeFFmpegMessages()) {
      ++decodeProblems_;
      Report("decode", message, frame);
    }
  }
  int GlProblems() const { return glProblems_; }
  int DecodeProblems() const { return decodeProblems_; }

 private:
  void Report(const char* kind, const std::string& message, int frame) {
    if (kind[0] == 'G') ++glProblems_;
    if (seen_.insert(message).second) std::fprintf(stderr, "ffgl-render: warning: frame %d: %s\n", frame, message.c_str());
  }
  std::set<std::string> seen_;
  int glProblems_ = 0, decodeProblems_ = 0;
};

double ClockSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Adds the time of its scope to a total, when there is one: wall time, or
// with CLOCK_THREAD_CPUTIME_ID the CPU time of the calling thread.
class BusyTimer {
 public:
  explicit BusyTimer(double* total, clockid_t clock = CLOCK_MONOTONIC)
      : total_(total), clock_(clock), start_(total ? ClockSeconds(clock) : 0.0) {}
  ~BusyTimer() {
    if (total_) *total_ += ClockSeconds(clock_) - start_;
  }
  BusyTimer(const BusyTimer&) = delete;
  BusyTimer& operator=(const BusyTimer&) = delete;

 private:
  double* total_;
  clockid_t clock_;
  double start_;
};

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

std::string Plural(int n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

}  // namespace

int RunRender(const Options& o, const std::function<bool()>& interrupted, RenderStats* stats) {
  // The plugin's clock follows host time, so renders are reproducible.
  setenv("FX_DEMO_CLOCK", "1", 1);
  CollectFFmpegLog();
  const ffglhost::PluginLibrary library(o.plugin.value_or(DefaultPluginPath()));
  if (o.listParams) {
    PrintParameterTable(library, std::cout);
    return 0;
  }
  const Automation automation(o, library);
  ReaderOptions readerOptions;
  readerOptions.sequenceFps = o.inputFps ? o.inputFps : o.fps;
  std::unique_ptr<MediaReader> reader = o.input ? std::make_unique<MediaReader>(*o.input, readerOptions) : nullptr;
  OutputGuard guard(o.overwrite, o.input.value_or(""), stdin);
  Plan plan = MakePlan(o, reader.get(), guard);
  guard.Claim(NamesToClaim(plan));

  std::unique_ptr<AudioTrack> audio;
  if (reader && !o.noAudio && !VideoContainer(plan.output).empty()) audio = AudioTrack::Open(*o.input, o.start);
  std::vector<std::unique_ptr<OutputSink>> outputs;
  outputs.push_back(OpenOutput(plan.output, plan.video, guard, audio.get()));
  if (plan.still) outputs.push_back(OpenOutput(*plan.still, plan.video, guard, nullptr, {plan.stillFrame, true}));

  ffglhost::Host host;
  ffglhost::PluginInstance instance(library, host, plan.width, plan.height);
  ProblemLog problems;
  problems.Add(instance.InstantiationReport(), 0);

  Progress progress(plan.frames, !o.quiet);
  // Three stages on their own threads, handing frames on through short
  // queues: decoding (and fitting) the input, the plugin on this thread
  // (which owns the GL context), and encoding. A failure in any stage
  // closes the queues so the others stop, and is rethrown here.
  constexpr std::size_t kQueued = 3;
  struct Stage {
    std::exception_ptr error;
    std::atomic<bool> stop{false};
  };
  Stage decoding, encoding;
  BoundedQueue<ffglhost::Image> inputs(kQueued), finished(kQueued);
  // Pictures done with, to be filled again: input pictures once uploaded,
  // output pictures once encoded. None is made once the first few are in
  // circulation, so the frame loop allocates nothing.
  BoundedQueue<ffglhost::Image> spareInputs(kQueued + 2), spare(kQueued + 8);
  const double processCpuStart = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const double renderCpuStart = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
  std::thread decoder([&] {
    const BusyTimer cpu(stats ? &stats->decodeCpuSeconds : nullptr, CLOCK_THREAD_CPUTIME_ID);
    try {
      bool inputEnded = false;
      for (int frame = 0; (plan.untilInputEnds || frame < plan.frames) && !decoding.stop; ++frame) {
        const double time = o.start + frame / plan.fps;
        ffglhost::Image picture = spareInputs.TryPop().value_or(ffglhost::Image());
        if (!reader) {
          {
            const BusyTimer busy(stats ? &stats->decodeSeconds : nullptr);
            DrawDemoFrame(time, plan.width, plan.height, picture);
          }
          if (!inputs.Push(std::move(picture))) break;
          continue;
        }
        {
          const BusyTimer busy(stats ? &stats->decodeSeconds : nullptr);
          if (!inputEnded && !reader->PictureAt(time, plan.width, plan.height, picture)) {
            inputEnded = true;
            if (frame == 0)
              throw HostError("--start " + Seconds(o.start) + " is at or past the end of " + *o.input + " (" +
                              Seconds(reader->EndSeconds().value_or(0.0)) + ")");
            if (plan.untilInputEnds) break;
            std::fprintf(stderr, "ffgl-render: warning: %s ends after %s; its last picture is held for the other %d\n",
                         o.input->c_str(), Plural(frame, "frame").c_str(), plan.frames - frame);
          }
          // Decoded straight into the picture handed on; once the input has
          // ended, its last picture fills it again.
          if (inputEnded) reader->HeldPicture(plan.width, plan.height, picture);
        }
        if (!inputs.Push(std::move(picture))) break;
      }
    } catch (...) {
      decoding.error = std::current_exception();
    }
    inputs.Close();
  });
  std::thread encoder([&] {
    const BusyTimer cpu(stats ? &stats->encodeCpuSeconds : nullptr, CLOCK_THREAD_CPUTIME_ID);
    try {
      for (int frame = 0;; ++frame) {
        std::optional<ffglhost::Image> picture = finished.Pop();
        if (!picture) break;
        {
          const BusyTimer busy(stats ? &stats->encodeSeconds : nullptr);
          for (auto& output : outputs) output->Write(*picture, frame);
        }
        spare.TryPush(std::move(*picture));
      }
    } catch (...) {
      encoding.error = std::current_exception();
      finished.Close();
    }
  });
  // Whatever happens here, the helpers are told to stop and are joined.
  struct Joiner {
    std::function<void()> stopAll;
    ~Joiner() { stopAll(); }
  } joiner{[&] {
    decoding.stop = true;
    inputs.Close();
    finished.Close();
    if (decoder.joinable()) decoder.join();
    if (encoder.joinable()) encoder.join();
  }};

  // Frames are read back a few behind the plugin, so neither waits for the other.
  constexpr int kReadbacksInFlight = 3;
  PboReadback readback(plan.width, plan.height, kReadbacksInFlight);
  const auto deliverOldest = [&] {
    ffglhost::Image picture = spare.TryPop().value_or(ffglhost::Image());
    {
      const BusyTimer busy(stats ? &stats->readbackSeconds : nullptr);
      readback.Finish(picture);
    }
    const BusyTimer waiting(stats ? &stats->outputWaitSeconds : nullptr);
    return finished.Push(std::move(picture));
  };
  int renderedFrames = 0;
  for (int frame = 0;; ++frame) {
    if (interrupted()) throw HostError("interrupted at frame " + std::to_string(frame));
    std::optional<ffglhost::Image> input;
    {
      const BusyTimer waiting(stats ? &stats->inputWaitSeconds : nullptr);
      input = inputs.Pop();
    }
    problems.AddFFmpeg(frame);
    if (!input) break;
    ffglhost::FrameSettings clock;
    // Computed from the frame number, never accumulated, so time cannot drift.
    clock.time = o.start + frame / plan.fps;
    clock.bpm = kBpm;
    clock.barPhase = static_cast<float>(std::fmod(clock.time * kBpm / 60.0 / 4.0, 1.0));
    clock.readBack = false;
    automation.Apply(instance, frame, plan.frames - 1, clock.time);
    const auto before = std::chrono::steady_clock::now();
    ffglhost::FrameResult result = instance.Process(*input, clock);
    // Measuring waits for the GPU, so the time is the frame's real cost;
    // a plain render never waits here.
    if (stats) glFinish();
    if (stats) stats->processSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    if (!result.Succeeded()) throw HostError("the plugin failed to render frame " + std::to_string(frame));
    problems.Add(result.report, frame);
    spareInputs.TryPush(std::move(*input));  // uploaded: the decoder may fill it again
    {
      const BusyTimer busy(stats ? &stats->readbackSeconds : nullptr);
      readback.Start(instance.FramebufferName());
    }
    if (readback.Full() && !deliverOldest()) break;  // the encoder failed
    renderedFrames = frame + 1;
    progress.FrameDone(renderedFrames);
  }
  while (!readback.Empty() && !encoding.error)
    if (!deliverOldest()) break;
  finished.Close();
  encoder.join();
  decoder.join();
  if (decoding.error) std::rethrow_exception(decoding.error);
  if (encoding.error) std::rethrow_exception(encoding.error);
  // Completing the files is the encoders' work, though this thread does it.
  const double renderCpuEnd = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
  {
    const BusyTimer busy(stats ? &stats->finishSeconds : nullptr);
    const BusyTimer cpu(stats ? &stats->encodeCpuSeconds : nullptr, CLOCK_THREAD_CPUTIME_ID);
    for (auto& output : outputs) output->Finish();
  }
  problems.AddFFmpeg(renderedFrames);
  if (stats) {
    stats->frames = renderedFrames;
    stats->wallSeconds = progress.ElapsedSeconds();
    stats->processCpuSeconds = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpuStart;
    stats->renderCpuSeconds = renderCpuEnd - renderCpuStart;
  }
  progress.Finish();
  if (o.quiet) return 0;
  const int rendered = renderedFrames;
  std::string summary = "Rendered " + Plural(rendered, "frame");
  char details[160];
  std::snprintf(details, sizeof details, " (%dx%d, %g fps, %.2f s)", plan.width, plan.height, plan.fps, rendered / plan.fps);
  summary += details;
  if (reader) summary += " from " + Plural(reader->PicturesUsed(), "input picture");
  std::snprintf(details, sizeof details, " through %s in %.1f s -> ", library.Identity().name.c_str(), progress.ElapsedSeconds());
  summary += details + plan.output + (plan.still ? " and " + *plan.still : "");
  if (audio) summary += " (sound " + audio->Description() + ")";
  if (problems.GlProblems()) summary += " (" + Plural(problems.GlProblems(), "GL problem") + " reported)";
  if (problems.DecodeProblems()) summary += " (" + Plural(problems.DecodeProblems(), "decoding problem") + " in the input)";
  std::printf("%s\n", summary.c_str());
  return 0;
}

}  // namespace ffglrender
