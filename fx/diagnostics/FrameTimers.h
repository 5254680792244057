// Pass timers: the GPU time of each of a frame's eight pass groups, summed
// over the frames of every instance in the process and printed as one line
// per 30 frames:
//   passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f
// each figure the group's mean per frame in milliseconds.
//
// Switched on for the whole process by the environment variable
// FX_PASS_TIMES (read once). Off, every call is a flag test and no GL object
// is made. On, each frame waits at its end for the GPU results, which
// serialises CPU and GPU: a diagnostic cost, never on by default.
//
// The elapsed-time queries are GL objects of the context that made them:
// every GL context gets its own eight, shared by the instances that draw in
// it, made on first use there and deleted with the last of those instances.
// No lock: the host makes one plugin call at a time.
#pragma once

#include "ffgl/GL.h"
#include "ffgl/GLObject.h"
#include "platform/Platform.h"
#include "fx/gpu/FrameContext.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace fx {

// The eight elapsed-time queries of one GL context.
struct PassTimerContext {
  platform::GLContextHandle context;  // compared for identity
  ffgl::Query queries[kPassGroupCount];
  bool pending[kPassGroupCount];  // ended, result not read yet
  int running;                    // group whose query is open, -1 for none
  int references;                 // instances using this entry
};

// One instance's side of the pass timers. Groups are numbered 0 to 7 in
// frame order: stab, fields, hist, pre, state, main, blit, debris.
class FrameTimers {
 public:
  FrameTimers() = default;
  ~FrameTimers() { Release(); }
  FrameTimers(const FrameTimers&) = delete;
  FrameTimers& operator=(const FrameTimers&) = delete;

  // Ends the running group's query and opens this group's; each query
  // measures until the next group starts or the frame ends. A group outside
  // 0..7, or with no current GL context, only ends the running query, and so
  // does a group that draws nothing this frame (`draws` false): it counts 0,
  // where a software renderer's empty query would report a share of the
  // previous group's drawing.
  void BeginGroup(int group, bool draws = true);
  // Ends the running query, waits for and adds up every pending result, and
  // counts the frame; every 30th frame in the process prints the report and
  // starts the sums again.
  void FrameEnd();
  // GL clean-up: leaves this context's queries; the last instance in the
  // context deletes them (only while that context is current: elsewhere the
  // names could belong to another context's objects, so they are dropped).
  void Release();

 private:
  bool Attach();
  PassTimerContext* entry_ = nullptr;
};

// Process-wide switch; first call reads FX_PASS_TIMES (present = on).
bool PassTimersEnabled();
// For hosts' tests and tools: switches the timers for the whole process.
void SetPassTimersEnabled(bool enabled);

// What has been summed since the last report.
struct PassTimeTotals {
  std::uint32_t frames = 0;
  double milliseconds[kPassGroupCount] = {};
};
const PassTimeTotals& CurrentPassTimeTotals();
void ResetPassTimeTotals();

// Where the report goes (standard error unless changed; null = standard
// error). The write's result is not checked.
void SetPassTimeReportStream(std::FILE* stream);

// The report line, newline included, for the given per-frame means.
std::string FormatPassTimeReport(const double (&meanMilliseconds)[kPassGroupCount]);

// Contexts that hold pass-timer queries now.
int PassTimerContextCount();

}  // namespace fx
