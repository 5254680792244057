// ffgl-render's work: load the plugin, open the input and output, drive an
// instance frame by frame on a headless context and report.
#pragma once

#include "host/render/Options.h"

#include <functional>

namespace ffglrender {

// Where the time of a render went, for the benchmark.
struct RenderStats {
  int frames = 0;
  double wallSeconds = 0.0;     // from the first frame to the completed files
  double processSeconds = 0.0;  // the host's frame call (upload, plugin) until the GPU is done with it
  double decodeSeconds = 0.0;   // busy time of the decoding thread (waits not counted)
  double encodeSeconds = 0.0;   // busy time of the encoding thread
  // Where the plugin's thread spends the rest of its time:
  double inputWaitSeconds = 0.0;   // waiting for the decoding thread
  double readbackSeconds = 0.0;    // starting read-backs and copying finished ones out
  double outputWaitSeconds = 0.0;  // waiting for room in the encoding thread's queue
  double finishSeconds = 0.0;      // completing the files: the encoder's last frames, the index
  double soundSeconds = 0.0;       // reading and analysing the sound, before the first frame
  // CPU time over the same span, which other work on the machine does not
  // inflate: the whole process, and its three stages' own threads (the
  // rest is the GL driver's and the encoder's helper threads). Completing
  // the files counts as encoding, though the plugin's thread does it.
  double processCpuSeconds = 0.0;
  double decodeCpuSeconds = 0.0;
  double renderCpuSeconds = 0.0;
  double encodeCpuSeconds = 0.0;
};

// Returns the exit status. Throws ffglhost::HostError (exit 1) for anything
// that stops the render; `interrupted` is polled between frames. Decoding
// and encoding run on their own threads; the plugin runs on the calling
// thread. With `stats`, each frame waits for the GPU so that it can be timed.
int RunRender(const Options& options, const std::function<bool()>& interrupted, RenderStats* stats = nullptr);

}  // namespace ffglrender
