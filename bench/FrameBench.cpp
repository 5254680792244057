// Frame cost of the Kyvi Quorvelin plugin (and of the effect memory services,
// on a test effect) through the headless host, and how
// many heap allocations the plugin makes per frame once it is running
// (expected: none). The frames are raw PROCESS_OPENGL calls followed by
// glFinish, so the time is the plugin's GPU work on this machine and the
// allocation count is the plugin's alone.
#include "bench/AllocationCounter.h"
#include "host/Host.h"
#include "host/HostGL.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

// Set before main, so before the plugin's first frame reads it: the plugin
// takes the host's frame times, which the benchmark steps, not the wall clock.
[[maybe_unused]] const int kDemoClock = setenv("FX_DEMO_CLOCK", "1", 1);

ffglhost::Image GreyRamp(int width, int height) {
  ffglhost::Image input(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto level = static_cast<std::uint8_t>((x * 255) / std::max(1, width - 1));
      input.Set(x, y, {level, level, level, 255});
    }
  return input;
}

// Times raw frames of a running instance. With advanceTime the host clock
// moves 1/60 s before each frame (through SET_TIME, outside the timed part),
// so services that wait for time to pass do their work.
void TimeFrames(benchmark::State& state, const ffglhost::PluginLibrary& library,
                ffglhost::PluginInstance& instance, int width, int height, bool advanceTime) {
  const ffglhost::Image input = GreyRamp(width, height);
  ffglhost::FrameSettings settings;
  for (int warm = 0; warm < 3; ++warm) {
    settings.time += 1.0 / 60.0;
    instance.Process(input, settings);  // uploads the input, makes every target
  }
  FFGLTextureStruct texture{static_cast<FFUInt32>(width), static_cast<FFUInt32>(height),
                            static_cast<FFUInt32>(width), static_cast<FFUInt32>(height),
                            instance.InputTextureName()};
  FFGLTextureStruct* inputs[] = {&texture};
  ProcessOpenGLStruct frame{1, inputs, instance.FramebufferName()};
  glBindFramebuffer(GL_FRAMEBUFFER, instance.FramebufferName());
  glViewport(0, 0, width, height);
  double time = settings.time;
  long frames = 0;
  long pluginAllocations = 0;
  for (auto _ : state) {
    if (advanceTime) {
      state.PauseTiming();
      time += 1.0 / 60.0;
      library.CallWith(ffcode::SET_TIME, &time, instance.Id());
      state.ResumeTiming();
    }
    const long before = bench::AllocationsSoFar();
    benchmark::DoNotOptimize(library.CallWith(ffcode::PROCESS_OPENGL, &frame, instance.Id()));
    pluginAllocations += bench::AllocationsSoFar() - before;
    glFinish();
    ++frames;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  state.counters["allocs/frame"] = frames ? static_cast<double>(pluginAllocations) / static_cast<double>(frames) : 0.0;
  state.SetItemsProcessed(state.iterations());
}

void QuorvelinFrame(benchmark::State& state, const char* scope, const char* motionMode) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  ffglhost::Host host;
  ffglhost::PluginLibrary library(KYVI_QUORVELIN_PATH);
  ffglhost::PluginInstance instance(library, host, width, height);
  instance.SetParameterText("Scope", scope);
  instance.SetParameterText("Motion_Mode", motionMode);
  TimeFrames(state, library, instance, width, height, false);
}

// A framework effect without memory, and the same with a one-pass state, two
// echo frames (captured every 0.1 s) and a 7 x 5 pre-pass: what the memory
// services add to a frame.
void MemoryProbeFrame(benchmark::State& state, const char* path) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  ffglhost::Host host;
  ffglhost::PluginLibrary library(path);
  ffglhost::PluginInstance instance(library, host, width, height);
  // The probe reads its memory textures back for tests; not here.
  if (void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD)) {
    if (auto capture = reinterpret_cast<void (*)(int)>(dlsym(handle, "KyviMemoryCapture"))) capture(0);
    dlclose(handle);
  }
  TimeFrames(state, library, instance, width, height, true);
}

}  // namespace

BENCHMARK_CAPTURE(QuorvelinFrame, full_frame, "Full Frame", "No Motion")
    ->Args({640, 360})->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(QuorvelinFrame, person_motion, "Person", "Motion")
    ->Args({640, 360})->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();

// A thin layer (an LED strip) against a square one of the same height: the
// field grid's rows stop at 960, so the strip should cost no more.
BENCHMARK_CAPTURE(QuorvelinFrame, thin_vs_square, "Person", "Motion")
    ->Args({16, 1080})->Args({1080, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_CAPTURE(MemoryProbeFrame, memory_off, KYVI_MEMORY_PROBE_NONE)
    ->Args({640, 360})->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(MemoryProbeFrame, memory_all, KYVI_MEMORY_PROBE_ALL)
    ->Args({640, 360})->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();
