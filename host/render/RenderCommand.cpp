#include "host/render/RenderCommand.h"

#include "host/Host.h"
#include "host/HostError.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/render/AudioTrack.h"
#include "host/render/Automation.h"
#include "host/render/FFmpegUtil.h"
#include "host/render/FrameSource.h"
#include "host/render/MediaReader.h"
#include "host/render/OutputGuard.h"
#include "host/render/OutputSink.h"
#include "host/render/ParameterFile.h"
#include "host/render/ParameterList.h"
#include "host/render/PluginLocator.h"
#include "host/render/ProblemLog.h"
#include "host/render/Progress.h"
#include "host/render/RenderPlan.h"
#include "host/render/RenderStages.h"
#include "host/render/StageTimer.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace ffglrender {
namespace {

using Outputs = std::vector<std::unique_ptr<OutputSink>>;

Outputs OpenOutputs(const Plan& plan, const OutputGuard& guard, AudioTrack* audio) {
  Outputs outputs;
  outputs.push_back(OpenOutput(plan.output, plan.video, guard, audio));
  if (plan.still) outputs.push_back(OpenOutput(*plan.still, plan.video, guard, nullptr, {plan.stillFrame, true}));
  return outputs;
}

// The decoding and encoding threads around the plugin's stage on this
// thread. Whatever happens, the helpers are told to stop and are joined
// before this returns; their failures are rethrown here.
int RunStages(const Plan& plan, MediaReader* reader, const Outputs& outputs, const RenderStage::Parts& parts) {
  FrameQueues queues;
  StageState decoding, encoding;
  FrameSource source(plan, reader);
  RenderStage render(parts, plan, queues);
  std::thread decoder([&] { DecodeStage(source, plan, queues, decoding, parts.stats); });
  std::thread encoder([&] { EncodeStage(outputs, queues, encoding, parts.stats); });
  struct Joiner {
    FrameQueues& queues;
    StageState& decoding;
    std::thread &decoder, &encoder;
    ~Joiner() {
      decoding.stop = true;
      queues.inputs.Close();
      queues.finished.Close();
      if (decoder.joinable()) decoder.join();
      if (encoder.joinable()) encoder.join();
    }
  };
  int rendered = 0;
  {
    const Joiner joiner{queues, decoding, decoder, encoder};
    rendered = render.Run();
    queues.finished.Close();  // the encoder writes what is queued, then ends
    encoder.join();
  }
  if (decoding.error) std::rethrow_exception(decoding.error);
  if (encoding.error) std::rethrow_exception(encoding.error);
  return rendered;
}

std::string Plural(int n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// How the frame rate met the input's pictures, when it matters.
std::string RateNote(const Plan& plan, const MediaReader& reader) {
  char note[160] = "";
  if (const int skipped = reader.PicturesSkipped(); skipped > 0)
    std::snprintf(note, sizeof note, " (%d more fell between frames: the input runs at up to %g fps)", skipped,
                  reader.FrameRate().value_or(plan.fps));
  else if (plan.fastestOfVariableRate)
    std::snprintf(note, sizeof note, " (a variable frame rate, rendered at its fastest so that none is skipped)");
  return note;
}

// Options that had nothing to act on.
void WarnAboutIdleOptions(const Options& o, const MediaReader* reader) {
  if (o.inputFps && !(reader && reader->IsSequence()))
    std::fprintf(stderr, "ffgl-render: warning: --input-fps applies to numbered image sequences; %s plays at its own rate\n",
                 o.input ? o.input->c_str() : "the demo clip");
}

void WarnAboutChangesAfterTheEnd(const Options& o, const Plan& plan, int rendered) {
  const double last = plan.start + (rendered - 1) / plan.fps;
  for (const TimedSetting& s : o.timedSettings)
    if (s.seconds > last + 1e-9)
      std::fprintf(stderr,
                   "ffgl-render: warning: --set-at %gs:%s=%s comes after the last frame (at %.2f s) and changed nothing\n",
                   s.seconds, s.name.c_str(), s.value.c_str(), last);
}

std::string Summary(const Plan& plan, int rendered, const MediaReader* reader, const ffglhost::PluginLibrary& library,
                    double seconds, const AudioTrack* audio, const ProblemLog& problems) {
  std::string summary = "Rendered " + Plural(rendered, "frame");
  char details[160];
  std::snprintf(details, sizeof details, " (%dx%d, %g fps, %.2f s)", plan.width, plan.height, plan.fps, rendered / plan.fps);
  summary += details;
  if (reader) summary += " from " + Plural(reader->PicturesUsed(), "input picture") + RateNote(plan, *reader);
  std::snprintf(details, sizeof details, " through %s in %.1f s -> ", library.Identity().name.c_str(), seconds);
  summary += details + plan.output + (plan.still ? " and " + *plan.still : "");
  if (audio) summary += " (sound " + audio->Description() + ")";
  if (problems.GlProblems()) summary += " (" + Plural(problems.GlProblems(), "GL problem") + " reported)";
  if (problems.DecodeProblems()) summary += " (" + Plural(problems.DecodeProblems(), "decoding problem") + " in the input)";
  return summary;
}

void SaveParams(const std::string& path, const ffglhost::PluginLibrary& library, const Automation& automation,
                double start) {
  char heading[256];
  std::snprintf(heading, sizeof heading, "%s (%s) parameters, saved by ffgl-render", library.Identity().name.c_str(),
                library.Identity().uniqueId.c_str());
  std::string text = heading;
  if (automation.Moves()) {
    std::snprintf(heading, sizeof heading,
                  "\nThe values at the first frame (%g s): ramps and --set-at changes are not kept.", start);
    text += heading;
  }
  SaveParameterFile(path, library.Parameters(), automation.FirstValues(library.Parameters(), start), text);
}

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
  const std::vector<ParameterFileEntry> fromFile =
      o.paramsFile ? LoadParameterFile(*o.paramsFile, library.Parameters()) : std::vector<ParameterFileEntry>{};
  const Automation automation(o, library, fromFile);
  ReaderOptions readerOptions;
  readerOptions.sequenceFps = o.inputFps ? o.inputFps : o.fps;
  std::unique_ptr<MediaReader> reader = o.input ? std::make_unique<MediaReader>(*o.input, readerOptions) : nullptr;
  WarnAboutIdleOptions(o, reader.get());
  OutputGuard guard(o.overwrite, o.input.value_or(""), stdin);
  if (o.paramsFile) guard.Protect(*o.paramsFile);
  const Plan plan = MakePlan(o, reader.get(), guard);
  std::vector<std::string> claimed = NamesToClaim(plan);
  if (o.saveParamsFile) claimed.push_back(*o.saveParamsFile);
  guard.Claim(claimed);
  std::unique_ptr<AudioTrack> audio;
  if (reader && !o.noAudio && !VideoContainer(plan.output).empty()) audio = AudioTrack::Open(*o.input, o.start, reader->FirstPictureSeconds());
  const Outputs outputs = OpenOutputs(plan, guard, audio.get());

  ffglhost::Host host;
  ffglhost::PluginInstance instance(library, host, plan.width, plan.height, plan.depth);
  ProblemLog problems;
  problems.Add(instance.InstantiationReport(), 0);
  Progress progress(plan.frames, !o.quiet);
  const double processCpuStart = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const double renderCpuStart = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
  const int rendered = RunStages(plan, reader.get(), outputs, {instance, automation, problems, progress, interrupted, stats});
  const double renderCpuEnd = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
  {
    // Completing the files is the encoders' work, though this thread does it.
    const BusyTimer busy(stats ? &stats->finishSeconds : nullptr);
    const BusyTimer cpu(stats ? &stats->encodeCpuSeconds : nullptr, CLOCK_THREAD_CPUTIME_ID);
    for (const auto& output : outputs) output->Finish();
  }
  if (o.saveParamsFile) SaveParams(*o.saveParamsFile, library, automation, plan.start);
  problems.AddFFmpeg(rendered);
  WarnAboutChangesAfterTheEnd(o, plan, rendered);
  if (stats) {
    stats->frames = rendered;
    stats->wallSeconds = progress.ElapsedSeconds();
    stats->processCpuSeconds = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpuStart;
    stats->renderCpuSeconds = renderCpuEnd - renderCpuStart;
  }
  progress.Finish();
  if (!o.quiet)
    std::printf("%s\n", Summary(plan, rendered, reader.get(), library, progress.ElapsedSeconds(), audio.get(), problems).c_str());
  return 0;
}

}  // namespace ffglrender
