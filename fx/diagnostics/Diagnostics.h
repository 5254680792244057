// The diagnostics of one instance, as the frame pipeline calls them: the
// pass timers (FX_PASS_TIMES) and the performance log (FX_PERF or a
// "perf_on" marker file). Both are off by default and never change the
// picture; off, they cost a flag test per group and one clock reading per
// frame (plus a marker scan every 3 s for the whole process). See
// FrameTimers.h and PerfLog.h for what each does and how it fails.
#pragma once

#include "fx/diagnostics/FrameTimers.h"
#include "fx/diagnostics/PerfLog.h"
#include "fx/gpu/FrameContext.h"
#include "fx/gpu/Subsystem.h"

namespace fx {

class Diagnostics {
 public:
  // The log's lines carry the name of the library's information record.
  Diagnostics();

  // Nothing to make ahead: every GL object is made on first need.
  bool Init(const SubsystemSetup&) { return true; }
  // Right after the host viewport is read, before any pass: the perf check
  // and the log's frame start.
  void FrameStart(const FrameContext&) { perfLog_.FrameStart(); }
  // At the start of each of the eight groups, whether or not its passes run;
  // `draws` says whether they do this frame (a group that draws nothing is
  // timed as 0).
  void BeginGroup(PassGroup group, bool draws = true) { timers_.BeginGroup(static_cast<int>(group), draws); }
  // After the last pass: the timers' frame end, then the log's, with the
  // host viewport's size and the render scale.
  void FrameEnd(const FrameContext& ctx) {
    timers_.FrameEnd();
    perfLog_.FrameEnd(ctx.hostViewport.width, ctx.hostViewport.height, ctx.renderScale);
  }
  // GL clean-up: leaves this context's pass-timer queries and deletes the
  // log's timestamp queries; the next frame makes new ones.
  void Release() {
    timers_.Release();
    perfLog_.ReleaseGL();
  }

  const PerfLog& Log() const { return perfLog_; }

 private:
  FrameTimers timers_;
  PerfLog perfLog_;
};

}  // namespace fx
