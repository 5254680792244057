// The three stages of a render, each on its own thread, handing pictures on
// through short queues: decoding (and fitting) the input, the plugin on the
// thread that owns the GL context, and encoding. A stage that fails keeps
// its error for the caller to rethrow and closes its queue, so the others
// stop. Pictures circulate: once uploaded or encoded they go back to be
// filled again, so no picture is made once the first few are in use.
#pragma once

#include "host/Image.h"
#include "host/BoundedQueue.h"
#include "host/render/PboReadback.h"
#include "host/render/RenderCommand.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace ffglhost {
class MediaReader;
class PluginInstance;
}

namespace ffglrender {

class Automation;
class FrameSource;
class OutputSink;
class ProblemLog;
class Progress;
class RenderSound;
struct Plan;

struct FrameQueues {
  static constexpr std::size_t kQueued = 3;
  // Pictures on their way: decoded for the plugin, rendered for the encoders.
  ffglhost::BoundedQueue<ffglhost::Image> inputs{kQueued}, finished{kQueued};
  // Pictures done with: input pictures once uploaded, output pictures once
  // encoded.
  ffglhost::BoundedQueue<ffglhost::Image> spareInputs{kQueued + 2}, spare{kQueued + 8};
};

// What a stage thread leaves behind.
struct StageState {
  std::exception_ptr error;
  std::atomic<bool> stop{false};  // asks the decoding stage to stop early
};

// Fills a picture per frame from `source` into queues.inputs until the
// source ends or `state.stop`, then closes the queue.
void DecodeStage(FrameSource& source, const Plan& plan, FrameQueues& queues, StageState& state, RenderStats* stats);

// Writes each finished picture but the first `unwritten` (a piece's
// preroll) to every output, in order and numbered from 0, until the queue
// closes. On failure closes queues.finished so the plugin's stage stops.
void EncodeStage(const std::vector<std::unique_ptr<OutputSink>>& outputs, int unwritten, FrameQueues& queues,
                 StageState& state, RenderStats* stats);

// The plugin's stage, on the thread whose GL context the instance draws in.
class RenderStage {
 public:
  // What the stage drives and reports to; all must outlive it.
  struct Parts {
    ffglhost::PluginInstance& instance;
    const Automation& automation;
    RenderSound& sound;
    ProblemLog& problems;
    Progress& progress;
    const std::function<bool()>& interrupted;  // polled before each frame
    RenderStats* stats;                         // null: not measured
  };
  RenderStage(const Parts& parts, const Plan& plan, FrameQueues& queues);

  // Renders each input picture and hands the frames on, read back a few
  // behind, until the inputs end or the encoders stop taking frames; closes
  // nothing. Returns the frames rendered. Throws ffglhost::HostError when
  // the plugin fails a frame or when interrupted.
  int Run();

 private:
  void Render(int frame, const ffglhost::Image& input);
  bool DeliverOldest();

  Parts parts_;
  const Plan& plan_;
  FrameQueues& queues_;
  PboReadback readback_;
};


// A render's frames through the three stages: decoding and encoding on
// threads of their own around the plugin's stage on this thread. Whatever
// happens, the helpers are told to stop and are joined before this returns;
// their failures are rethrown here. Returns the frames rendered.
int RunStages(const Plan& plan, ffglhost::MediaReader* reader, const std::vector<std::unique_ptr<OutputSink>>& outputs,
              const RenderStage::Parts& parts);

}  // namespace ffglrender
