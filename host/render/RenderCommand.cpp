#include "RenderCommand.h"

#include "DemoClip.h"
#include "FFmpegUtil.h"
#include "Host.h"
#include "HostError.h"
#include "MediaReader.h"
#include "OutputSink.h"
#include "ParameterInfo.h"
#include "ParameterList.h"
#include "PluginInstance.h"
#include "PluginLibrary.h"
#include "PluginLocator.h"
#include "Progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>

namespace ffglrender {
using ffglhost::HostError;

namespace {

constexpr double kDefaultFps = 30.0;
constexpr float kBpm = 120.0f;
// The demo still shows the figure just after it stopped, turning round.
constexpr double kDemoStillSeconds = 3.3;

struct Plan {
  int width = kDemoWidth, height = kDemoHeight;
  double fps = kDefaultFps;
  int frames = 1;
  std::string output;
  std::optional<std::string> still;  // a second output: one frame as .png, over black like the video
  int stillFrame = 0;
};

int SecondsToFrames(double seconds, double fps) { return std::max(1, static_cast<int>(std::lround(seconds * fps))); }

std::string DefaultOutput(const Options& o) {
  if (!o.input) return "out/demo.mp4";
  std::string stem = std::filesystem::path(*o.input).stem().string();
  // A sequence pattern's stem is no name for a file.
  stem.erase(std::remove(stem.begin(), stem.end(), '%'), stem.end());
  return "out/" + (stem.empty() ? std::string("render") : stem) + ".mp4";
}

int DefaultFrames(const Options& o, const MediaReader* reader, double fps, const std::string& output) {
  if (IsStillOutput(output)) return 1;
  if (reader && !reader->IsStill())
    if (const auto duration = reader->Duration(); duration && *duration > o.start) return SecondsToFrames(*duration - o.start, fps);
  return SecondsToFrames(kDemoClipSeconds, fps);
}

Plan MakePlan(const Options& o, const MediaReader* reader) {
  Plan plan;
  if (o.size) std::tie(plan.width, plan.height) = *o.size;
  else if (reader) plan.width = reader->Width(), plan.height = reader->Height();
  plan.fps = o.fps.value_or(reader && reader->FrameRate() ? *reader->FrameRate() : kDefaultFps);
  plan.output = o.output.value_or(DefaultOutput(o));
  plan.frames = o.frames.value_or(DefaultFrames(o, reader, plan.fps, plan.output));
  if (!o.output) {
    std::filesystem::path still(plan.output);
    plan.still = (still.parent_path() / (still.stem().string() + "_still.png")).string();
    const double at = reader ? plan.frames / (2.0 * plan.fps) : kDemoStillSeconds - o.start;
    plan.stillFrame = std::clamp(static_cast<int>(std::lround(at * plan.fps)), 0, plan.frames - 1);
  }
  return plan;
}

// --set values are checked against the table before anything is rendered.
std::vector<std::pair<FFUInt32, float>> ResolveSettings(const Options& o, const ffglhost::PluginLibrary& library) {
  std::vector<std::pair<FFUInt32, float>> values;
  for (const auto& [name, text] : o.settings) {
    const ffglhost::ParameterInfo* p = library.FindParameter(name);
    if (!p) throw HostError("unknown parameter \"" + name + "\" (see --list-params)");
    values.emplace_back(p->index, ffglhost::ParseParameterValue(*p, text));
  }
  return values;
}

// GL problems do not stop a render, but each distinct one is reported once.
class ProblemLog {
 public:
  void Add(const ffglhost::CallReport& report, int frame) {
    for (const std::string& e : report.glErrors) Report(e, frame);
    for (const std::string& c : report.stateChanges) Report("GL state not restored: " + c, frame);
  }
  int Count() const { return count_; }

 private:
  void Report(const std::string& message, int frame) {
    ++count_;
    if (seen_.insert(message).second) std::fprintf(stderr, "ffgl-render: warning: frame %d: %s\n", frame, message.c_str());
  }
  std::set<std::string> seen_;
  int count_ = 0;
};

void PrintSummary(const Plan& plan, const ffglhost::PluginLibrary& library, double seconds, int problems) {
  std::printf("Rendered %d frame%s (%dx%d, %g fps, %.2f s) through %s in %.1f s -> %s%s%s", plan.frames,
              plan.frames == 1 ? "" : "s", plan.width, plan.height, plan.fps, plan.frames / plan.fps,
              library.Identity().name.c_str(), seconds, plan.output.c_str(), plan.still ? " and " : "",
              plan.still ? plan.still->c_str() : "");
  if (problems) std::printf(" (%d GL problem%s reported)", problems, problems == 1 ? "" : "s");
  std::printf("\n");
}

}  // namespace

int RunRender(const Options& o, const std::function<bool()>& interrupted) {
  // The plugin's clock follows host time, so renders are reproducible.
  setenv("FX_DEMO_CLOCK", "1", 1);
  SilenceFFmpegLog();
  const ffglhost::PluginLibrary library(o.plugin.value_or(DefaultPluginPath()));
  if (o.listParams) {
    PrintParameterTable(library, std::cout);
    return 0;
  }
  const auto settings = ResolveSettings(o, library);
  std::unique_ptr<MediaReader> reader = o.input ? std::make_unique<MediaReader>(*o.input) : nullptr;
  const Plan plan = MakePlan(o, reader.get());
  std::vector<std::unique_ptr<OutputSink>> outputs;
  outputs.push_back(OpenOutput(plan.output, plan.width, plan.height, plan.fps));
  if (plan.still) outputs.push_back(OpenOutput(*plan.still, plan.width, plan.height, plan.fps, {plan.stillFrame, true}));

  ffglhost::Host host;
  ffglhost::PluginInstance instance(library, host, plan.width, plan.height);
  for (const auto& [index, value] : settings) instance.SetParameter(index, value);
  ProblemLog problems;
  problems.Add(instance.InstantiationReport(), 0);

  Progress progress(plan.frames);
  for (int frame = 0; frame < plan.frames; ++frame) {
    if (interrupted()) throw HostError("interrupted at frame " + std::to_string(frame));
    ffglhost::FrameSettings clock;
    // Computed from the frame number, never accumulated, so time cannot drift.
    clock.time = o.start + frame / plan.fps;
    clock.bpm = kBpm;
    clock.barPhase = static_cast<float>(std::fmod(clock.time * kBpm / 60.0 / 4.0, 1.0));
    const ffglhost::Image input =
        reader ? reader->PictureAt(clock.time, plan.width, plan.height) : DemoFrame(clock.time, plan.width, plan.height);
    const ffglhost::FrameResult result = instance.Process(input, clock);
    if (!result.Succeeded()) throw HostError("the plugin failed to render frame " + std::to_string(frame));
    problems.Add(result.report, frame);
    for (auto& output : outputs) output->Write(result.output, frame);
    progress.FrameDone(frame + 1);
  }
  for (auto& output : outputs) output->Finish();
  const double seconds = progress.ElapsedSeconds();
  PrintSummary(plan, library, seconds, problems.Count());
  return 0;
}

}  // namespace ffglrender
