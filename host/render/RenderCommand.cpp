/*
 * Runs one ffgl-render command from parsed options. It loads the plugin, then either prints the
 * parameter table, renders a contact sheet of variations, or renders frames through the plugin
 * into the outputs. The render path builds the automation, input chain, plan and output guard, and
 * claims every file it will write before anything is rendered. It then opens the outputs and the
 * sound and hands the per-frame work to RunStages. Afterwards it finishes the outputs, saves the
 * parameters, reports problems, fills the optional stats and prints a one-line summary.
 */
#include "host/render/RenderCommand.h"

#include "host/Host.h"
#include "host/HostError.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/render/AudioTrack.h"
#include "host/render/ContactSheet.h"
#include "host/render/Automation.h"
#include "host/FFmpegUtil.h"
#include "host/render/InputChain.h"
#include "host/render/OutputGuard.h"
#include "host/render/OutputSink.h"
#include "host/ParameterFile.h"
#include "host/render/ParameterList.h"
#include "host/PluginLocator.h"
#include "host/render/ProblemLog.h"
#include "host/render/Progress.h"
#include "host/render/RenderPlan.h"
#include "host/render/RenderSound.h"
#include "host/render/RenderStages.h"
#include "host/render/StageTimer.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace ffglrender {
namespace {

// The main output comes first, then an optional still taken at the planned frame and shown over
// black. Sound goes only to the main output.
std::vector<std::unique_ptr<OutputSink>> OpenOutputs(const Plan& plan, const OutputGuard& guard, AudioTrack* audio) {
  std::vector<std::unique_ptr<OutputSink>> outputs;
  outputs.push_back(OpenOutput(plan.output, plan.video, guard, audio));
  if (plan.still) outputs.push_back(OpenOutput(*plan.still, plan.video, guard, nullptr, {plan.stillFrame, true}));
  return outputs;
}

// Plural(1, "frame") gives "1 frame", and Plural(3, "frame") gives "3 frames".
std::string Plural(int n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// How the frame rate met the input's pictures, when it matters.
std::string RateNote(const Plan& plan, const ffglhost::MediaReader& reader) {
  // The note stays empty when no input pictures were skipped and the rate is not variable.
  char note[160] = "";
  if (const int skipped = reader.PicturesSkipped(); skipped > 0)
    std::snprintf(note, sizeof note, " (%d more fell between frames: the input runs at up to %g fps)", skipped,
                  reader.FrameRate().value_or(plan.fps));
  else if (plan.fastestOfVariableRate)
    std::snprintf(note, sizeof note, " (a variable frame rate, rendered at its fastest so that none is skipped)");
  return note;
}

// Options that had nothing to act on.
void WarnAboutIdleOptions(const Options& o, const ffglhost::MediaReader* reader) {
  // The warning fires when --input-fps is given but there is no reader, or the reader is not a
  // numbered sequence.
  if (o.inputFps && !(reader && reader->IsSequence()))
    std::fprintf(stderr, "ffgl-render: warning: --input-fps applies to numbered image sequences; %s plays at its own rate\n",
                 o.input ? o.input->c_str() : "the demo clip");
}

void WarnAboutChangesAfterTheEnd(const Options& o, const Plan& plan, int rendered) {
  // This is the time of the last rendered frame: 48 frames from 2 s at 24 fps end at 2 + 47/24 ≈
  // 3.96 s. The 1e-9 allowance keeps a change set exactly at the last frame from drawing a
  // warning.
  const double last = plan.start + (rendered - 1) / plan.fps;
  for (const TimedSetting& s : o.timedSettings)
    if (s.seconds > last + 1e-9)
      std::fprintf(stderr,
                   "ffgl-render: warning: --set-at %gs:%s=%s comes after the last frame (at %.2f s) and changed nothing\n",
                   s.seconds, s.name.c_str(), s.value.c_str(), last);
}

std::string Summary(const Plan& plan, int rendered, const ffglhost::MediaReader* reader, const ffglhost::PluginLibrary& library,
                    double seconds, const AudioTrack* audio, const ProblemLog& problems) {
  std::string summary = "Rendered " + Plural(rendered, "frame");
  char details[160];
  if (plan.piece) {
    // rendered includes the preroll, which is why the preroll is subtracted. For example, offset
    // 50, preroll 90 and 190 rendered give written frames 140 to 239 of the whole, 100 in all.
    const int first = plan.offset + plan.preroll;
    std::snprintf(details, sizeof details, " (a piece: frames %d to %d of the whole, after %d rendered unwritten)", first,
                  plan.offset + rendered - 1, plan.preroll);
    summary = "Rendered " + Plural(rendered - plan.preroll, "frame") + details;
  }
  // The duration counts only the frames after the preroll.
  std::snprintf(details, sizeof details, " (%dx%d, %g fps, %.2f s)", plan.width, plan.height, plan.fps,
                (rendered - plan.preroll) / plan.fps);
  summary += details;
  if (reader) summary += " from " + Plural(reader->PicturesUsed(), "input picture") + RateNote(plan, *reader);
  std::snprintf(details, sizeof details, " through %s in %.1f s -> ", library.Identity().name.c_str(), seconds);
  summary += details + plan.output + (plan.still ? " and " + *plan.still : "");
  if (audio) summary += " (sound " + audio->Description() + ")";
  if (problems.GlProblems()) summary += " (" + Plural(problems.GlProblems(), "GL problem") + " reported)";
  if (problems.DecodeProblems()) summary += " (" + Plural(problems.DecodeProblems(), "decoding problem") + " in the input)";
  return summary;
}

void SaveParams(ffglhost::PendingFile& file, const ffglhost::PluginLibrary& library, const Automation& automation,
                double start, const std::vector<ffglhost::SoundLink>& links) {
  char heading[256];
  std::snprintf(heading, sizeof heading, "%s (%s) parameters, saved by ffgl-render", library.Identity().name.c_str(),
                library.Identity().uniqueId.c_str());
  std::string text = heading;
  // The note about ramps and --set-at is added only when the automation moves something, since the
  // file keeps just the first frame's values.
  if (automation.Moves()) {
    std::snprintf(heading, sizeof heading,
                  "\nThe values at the first frame (%g s): ramps and --set-at changes are not kept.", start);
    text += heading;
  }
  // The saved values are the ones the automation gives at the plan's start time.
  ffglhost::SaveParameterFile(file, library.Parameters(), automation.FirstValues(library.Parameters(), start), text, links);
}

}  // namespace

int RunRender(const Options& o, const std::function<bool()>& interrupted, RenderStats* stats) {
  // The plugin's clock follows host time, so renders are reproducible.
  setenv("FX_DEMO_CLOCK", "1", 1);
  ffglhost::CollectFFmpegLog();
  const ffglhost::PluginLibrary library(ffglhost::ChosenPluginPath(o.plugin));
  // --list-params needs only the library, so it returns before any input, output or parameter file
  // is opened.
  if (o.listParams) {
    PrintParameterTable(library, std::cout);
    return 0;
  }
  const std::vector<ffglhost::ParameterFileEntry> fromFile =
      o.paramsFile ? ffglhost::LoadParameterFile(*o.paramsFile, library.Parameters()) : std::vector<ffglhost::ParameterFileEntry>{};
  const Automation automation(o, library, fromFile);
  InputChain input = OpenInputChain(o);
  ffglhost::MediaReader* reader = input.reader.get();
  WarnAboutIdleOptions(o, reader);
  OutputGuard guard(o.overwrite, o.input.value_or(""), stdin);
  // The files the render reads are registered with the guard before any output name is claimed.
  if (o.paramsFile) guard.Protect(*o.paramsFile);
  if (o.matte) guard.Protect(*o.matte);
  if (o.audio) guard.Protect(*o.audio);
  const Plan plan = MakePlan(o, reader, guard);
  std::vector<std::string> claimed = NamesToClaim(plan);
  if (o.saveParamsFile) claimed.push_back(*o.saveParamsFile);
  for (const auto& file : {o.trace, o.plot})
    if (file) claimed.push_back(*file);
  // Everything is claimed together, after the plan has named its outputs, so every path written is
  // checked before any rendering.
  guard.Claim(claimed);
  // Made now, so that a path it cannot be written to fails before rendering.
  std::optional<ffglhost::PendingFile> savedParams;
  if (o.saveParamsFile) savedParams.emplace(*o.saveParamsFile);
  if (!o.variations.empty()) {
    // The contact sheet takes over the input chain. Its parameters are saved with the links from
    // RenderLinks, because no RenderSound exists on this path.
    const int status = RunContactSheet(o, library, fromFile, plan, std::move(input), interrupted);
    if (savedParams) SaveParams(*savedParams, library, automation, plan.start, RenderLinks(o, library, fromFile));
    return status;
  }
  RenderSound sound(o, plan, reader, library, fromFile);
  if (stats) stats->soundSeconds = sound.AnalysisSeconds();
  std::unique_ptr<AudioTrack> audio;
  // A piece has no sound: the join writes it whole, so that it has no seam.
  if ((reader || o.audio) && !o.noAudio && !plan.piece && !VideoContainer(plan.output).empty())
    audio = o.audio ? AudioTrack::Open(*o.audio, o.start) : AudioTrack::Open(*o.input, o.start, reader->FirstPictureSeconds());
  const std::vector<std::unique_ptr<OutputSink>> outputs = OpenOutputs(plan, guard, audio.get());

  ffglhost::Host host;
  ffglhost::PluginInstance instance(library, host, plan.width, plan.height, plan.depth);
  ProblemLog problems;
  // Problems raised while the plugin was being instantiated are filed under frame 0.
  problems.Add(instance.InstantiationReport(), 0);
  instance.SetSampleRate(static_cast<FFUInt32>(sound.SampleRate()));
  Progress progress(plan.frames, !o.quiet);
  const double processCpuStart = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
  // The process CPU covers everything from here on, while the thread CPU brackets only RunStages.
  const double renderCpuStart = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
  // The count returned feeds the summary and the stats; for a piece it includes the preroll.
  const int rendered = RunStages(plan, reader, outputs, {instance, automation, sound, problems, progress, interrupted, stats});
  const double renderCpuEnd = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
  {
    // Completing the files is the encoders' work, though this thread does it.
    const BusyTimer busy(stats ? &stats->finishSeconds : nullptr);
    const BusyTimer cpu(stats ? &stats->encodeCpuSeconds : nullptr, CLOCK_THREAD_CPUTIME_ID);
    // Each sink completes its file under the final name here, after all frames have been written.
    for (const auto& output : outputs) output->Finish();
  }
  sound.Finish();
  // Parameters are saved with the automation's values at the plan's start and the sound links the
  // render used.
  if (savedParams) SaveParams(*savedParams, library, automation, plan.start, sound.Links());
  // FFmpeg messages collected over the whole render are reported against the final frame count.
  problems.AddFFmpeg(rendered);
  if (!plan.piece) WarnAboutChangesAfterTheEnd(o, plan, rendered);  // a piece ends before the whole does
  if (stats) {
    stats->frames = rendered;
    stats->wallSeconds = progress.ElapsedSeconds();
    stats->processCpuSeconds = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpuStart;
    stats->renderCpuSeconds = renderCpuEnd - renderCpuStart;
  }
  // The bar is cleared before the summary is printed, so the summary starts on a clean line.
  progress.Finish();
  if (!o.quiet)
    std::printf("%s on %s\n", Summary(plan, rendered, reader, library, progress.ElapsedSeconds(), audio.get(), problems).c_str(),
                host.Renderer().c_str());
  return 0;
}

}  // namespace ffglrender
