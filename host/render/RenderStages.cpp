/*
 * Moves each frame through three stages over bounded queues. DecodeStage fills pictures into
 * queues.inputs. RenderStage pops them, runs the plugin and starts a read-back; once
 * kReadbacksInFlight are pending it pushes the oldest into queues.finished for EncodeStage to
 * write. Used pictures go back through spareInputs and spare to be refilled. RunStages starts the
 * two helper threads, runs the plugin's stage on the calling thread, closes finished so the
 * encoder drains, and joins both on every path. Errors are kept in each StageState and rethrown
 * afterwards, decoding's first.
 */
#include "host/render/RenderStages.h"

#include "host/HostError.h"
#include "host/PluginInstance.h"
#include "host/render/Automation.h"
#include "host/render/FrameSource.h"
#include "host/render/OutputSink.h"
#include "host/render/ProblemLog.h"
#include "host/render/Progress.h"
#include "host/render/RenderPlan.h"
#include "host/render/RenderSound.h"
#include "host/render/StageTimer.h"

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace ffglrender {
namespace {

// Frames are read back this many behind the plugin, so neither waits for the other.
constexpr int kReadbacksInFlight = 3;

// Gives the timers a null target when the render is not being measured.
double* Stat(RenderStats* stats, double RenderStats::*field) { return stats ? &(stats->*field) : nullptr; }

}  // namespace

void DecodeStage(FrameSource& source, const Plan& plan, FrameQueues& queues, StageState& state, RenderStats* stats) {
  const BusyTimer cpu(Stat(stats, &RenderStats::decodeCpuSeconds), CLOCK_THREAD_CPUTIME_ID);
  try {
    for (int frame = 0; (plan.untilInputEnds || frame < plan.frames) && !state.stop; ++frame) {
      // Reuses a picture the plugin has uploaded when one is waiting, else starts with an empty
      // Image.
      ffglhost::Image picture = queues.spareInputs.TryPop().value_or(ffglhost::Image());
      {
        const BusyTimer busy(Stat(stats, &RenderStats::decodeSeconds));
        // The source reports its end here, which is how an open-ended render stops.
        if (!source.Fill(frame, picture)) break;
      }
      // A failed push means the queue was closed, so the render has stopped.
      if (!queues.inputs.Push(std::move(picture))) break;
    }
  } catch (...) {
    // Only kept here; the queue is still closed below, so the plugin's stage sees the inputs end.
    state.error = std::current_exception();
  }
  queues.inputs.Close();
}

void EncodeStage(const std::vector<std::unique_ptr<OutputSink>>& outputs, int unwritten, FrameQueues& queues,
                 StageState& state, RenderStats* stats) {
  const BusyTimer cpu(Stat(stats, &RenderStats::encodeCpuSeconds), CLOCK_THREAD_CPUTIME_ID);
  try {
    // Counts every finished picture, preroll included; with a preroll of 5, frame 5 is written as
    // the outputs' frame 0.
    for (int frame = 0;; ++frame) {
      std::optional<ffglhost::Image> picture = queues.finished.Pop();
      if (!picture) break;
      if (frame >= unwritten) {
        const BusyTimer busy(Stat(stats, &RenderStats::encodeSeconds));
        for (const auto& output : outputs) output->Write(*picture, frame - unwritten);
      }
      // TryPush leaves the picture out when the spare queue is full.
      queues.spare.TryPush(std::move(*picture));
    }
  } catch (...) {
    state.error = std::current_exception();
    // Closing finished makes the plugin's next push fail, so it stops rendering.
    queues.finished.Close();
  }
}

RenderStage::RenderStage(const Parts& parts, const Plan& plan, FrameQueues& queues)
    : parts_(parts), plan_(plan), queues_(queues), readback_(plan.width, plan.height, plan.depth, kReadbacksInFlight) {}

int RenderStage::Run() {
  int rendered = 0;
  for (int frame = 0;; ++frame) {
    if (parts_.interrupted()) throw ffglhost::HostError("interrupted at frame " + std::to_string(frame));
    std::optional<ffglhost::Image> input;
    {
      const BusyTimer waiting(Stat(parts_.stats, &RenderStats::inputWaitSeconds));
      input = queues_.inputs.Pop();
    }
    parts_.problems.AddFFmpeg(frame);
    if (!input) break;
    Render(frame, *input);
    queues_.spareInputs.TryPush(std::move(*input));  // uploaded: the decoder may fill it again
    // Holds at most kReadbacksInFlight read-backs: when full, the oldest is finished and handed on
    // before the next frame.
    if (readback_.Full() && !DeliverOldest()) break;  // the encoder failed
    // A frame whose delivery failed is not counted.
    rendered = frame + 1;
    parts_.progress.FrameDone(rendered);
  }
  // The frames still being read back; an encoder that failed refuses them.
  while (!readback_.Empty())
    if (!DeliverOldest()) break;
  return rendered;
}

void RenderStage::Render(int frame, const ffglhost::Image& input) {
  ffglhost::FrameSettings clock;
  // Computed from the frame number, never accumulated, so time cannot drift.
  const int whole = plan_.offset + frame;  // the frame's number in the whole render
  // Offset 100 at 25 fps from start 2 puts this run's frame 0 at 2 + 100/25 = 6 s.
  clock.time = plan_.start + whole / plan_.fps;
  clock.readBack = false;
  // The ramp's position is counted from rampFirst, so preroll frames before it pass a negative
  // one.
  parts_.automation.Apply(parts_.instance, whole - plan_.rampFirst, plan_.rampLast - plan_.rampFirst, clock.time);
  // Runs after the automation, with it, so a parameter a --set-at change has taken over is not
  // overwritten by its link.
  parts_.sound.Frame(frame, clock.time, parts_.instance, parts_.automation, clock);
  const auto before = std::chrono::steady_clock::now();
  const ffglhost::FrameResult result = parts_.instance.Process(input, clock);
  // Measuring waits for the GPU, so the time is the frame's real cost; a
  // plain render never waits here.
  if (parts_.stats) {
    glFinish();
    parts_.stats->processSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  }
  // Checked after timing, so a failed frame's time is still counted.
  if (!result.Succeeded()) throw ffglhost::HostError("the plugin failed to render frame " + std::to_string(frame));
  parts_.problems.Add(result.report, frame);
  const BusyTimer busy(Stat(parts_.stats, &RenderStats::readbackSeconds));
  // The read-back only starts here; DeliverOldest finishes it frames later.
  readback_.Start(parts_.instance.FramebufferName());
}

bool RenderStage::DeliverOldest() {
  ffglhost::Image picture = queues_.spare.TryPop().value_or(ffglhost::Image());
  {
    const BusyTimer busy(Stat(parts_.stats, &RenderStats::readbackSeconds));
    // Copies the oldest pending read-back into the picture.
    readback_.Finish(picture);
  }
  const BusyTimer waiting(Stat(parts_.stats, &RenderStats::outputWaitSeconds));
  // False once finished has been closed by a failing encoder.
  return queues_.finished.Push(std::move(picture));
}

int RunStages(const Plan& plan, ffglhost::MediaReader* reader, const std::vector<std::unique_ptr<OutputSink>>& outputs,
              const RenderStage::Parts& parts) {
  FrameQueues queues;
  StageState decoding, encoding;
  FrameSource source(plan, reader);
  RenderStage render(parts, plan, queues);
  // Both threads capture locals by reference, so they must be joined before this scope ends;
  // Joiner does it.
  std::thread decoder([&] { DecodeStage(source, plan, queues, decoding, parts.stats); });
  std::thread encoder([&] { EncodeStage(outputs, plan.preroll, queues, encoding, parts.stats); });
  struct Joiner {
    FrameQueues& queues;
    StageState& decoding;
    std::thread &decoder, &encoder;
    ~Joiner() {
      // On an exception from Run, the stop flag and closed queues wake any thread blocked on a
      // queue so the joins finish.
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
    // The normal path: finished closes once the last frames are queued, and the encoder is joined
    // after writing them; the Joiner then stops the decoder, which may still be reading ahead.
    queues.finished.Close();  // the encoder writes what is queued, then ends
    encoder.join();
  }
  // Rethrown only after both threads have ended; a decoding error wins over an encoding one.
  if (decoding.error) std::rethrow_exception(decoding.error);
  if (encoding.error) std::rethrow_exception(encoding.error);
  return rendered;
}

}  // namespace ffglrender
