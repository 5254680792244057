// What the diagnostics cost a frame by themselves, without any pass between
// their calls: the pass timers' eight group starts and frame end, and the
// performance log's frame start and end, each off and on; plus the heap
// allocations per frame (expected: none once running, log lines included).
// On, the timers wait for the GPU every frame.
#include "GL.h"
#include "Host.h"
#include "fx/diagnostics/FrameTimers.h"
#include "fx/diagnostics/PerfLog.h"
#include "fx/diagnostics/PerfScan.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    const long before = allocations.load();
    for (int group = 0; group < fx::kPassGroupCount; ++group) timers.BeginGroup(group);
    timers.FrameEnd();
    count += allocations.load() - before;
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
    const long before = allocations.load();
    log.FrameStart();
    log.FrameEnd(1920, 1080, 1.0f);
    count += allocations.load() - before;
  }
  log.ReleaseGL();
  ReportAllocations(state, count);
}

}  // namespace

BENCHMARK(PassTimers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PerformanceLog)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 1);
  setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
