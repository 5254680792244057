// What the diagnostics cost a frame by themselves, without any pass between
// their calls: the pass timers' eight group starts and frame end, and the
// performance log's frame start and end, each off and on; plus the heap
// allocations per frame (expected: none once running, log lines included).
// On, the timers wait for the GPU every frame.
#include "bench/AllocationCounter.h"
#include "ffgl/GL.h"
#include "host/Host.h"
#include "fx/diagnostics/FrameTimers.h"
#include "fx/diagnostics/PerfLog.h"
#include "fx/diagnostics/PerfScan.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

void ReportAllocations(benchmark::State& state, long count) {
  state.counters["allocs/frame"] =
      state.iterations() ? static_cast<double>(count) / static_cast<double>(state.iterations()) : 0.0;
}

void PassTimers(benchmark::State& state) {
  ffglhost::Host host;
  fx::SetPassTimersEnabled(state.range(0) != 0);
  std::FILE* sink = std::tmpfile();
  fx::SetPassTimeReportStream(sink);
  fx::FrameTimers timers;
  long count = 0;
  for (auto _ : state) {
    const long before = bench::AllocationsSoFar();
    for (int group = 0; group < fx::kPassGroupCount; ++group) timers.BeginGroup(group);
    timers.FrameEnd();
    count += bench::AllocationsSoFar() - before;
  }
  timers.Release();
  fx::SetPassTimeReportStream(nullptr);
  if (sink) std::fclose(sink);
  ReportAllocations(state, count);
}

void PerformanceLog(benchmark::State& state) {
  ffglhost::Host host;
  if (state.range(0) != 0)
    setenv("FX_PERF", "1", 1);
  else
    unsetenv("FX_PERF");
  setenv("HOME", "/nonexistent-kyvfx-bench", 1);  // lines go nowhere
  fx::ResetPerfScan();
  fx::PerfLog log("Kyvi Quorvelin");
  log.FrameStart();
  log.FrameEnd(1920, 1080, 1.0f);
  long count = 0;
  for (auto _ : state) {
    const long before = bench::AllocationsSoFar();
    log.FrameStart();
    log.FrameEnd(1920, 1080, 1.0f);
    count += bench::AllocationsSoFar() - before;
  }
  log.ReleaseGL();
  ReportAllocations(state, count);
}

}  // namespace

BENCHMARK(PassTimers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PerformanceLog)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
