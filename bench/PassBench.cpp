// Where a frame of Kyvi Quorvelin goes, pass group by pass group, rendered
// through the host at 640x360, 1280x720, 1920x1080 and 3840x2160, at the
// defaults and with the motion settings (Motion_Mode Motion, Inertia 2,
// Scope Person, Render_Scale 50%). Per case it prints the GPU time of each
// pass group per frame (the plugin's pass timers, read through PassTimeTap),
// the whole frame against the main pass, the wall time of the frame call,
// GL calls per frame, and how long the first and a second instance take to
// set up (INSTANTIATE_GL, then their first frame, which builds the
// programs' machine code). The input is a keyed figure that moves every
// frame, so the person mask and the motion reveal have work to do.
//   pass_bench [--quick] [--draws] [--frames N] [--size WxH] [--plugin PATH]
// --quick leaves out 4K and measures fewer frames; --frames sets the
// measured frames at 1920x1080 and below (4K measures a third of them);
// --draws also times every draw on its own (glFinish around each) and lists
// each one's median over the frames, in frame order with the program that
// drew it;
// --size measures that size only; --plugin measures another build of the plugin (an older one, to compare).
// Group times and the ratio are medians over the measured frames; wall and
// GL calls are means.
// Timers make every frame wait for the GPU; the plugin's own 30-frame
// report lines go to standard error.
#include "bench/GLCallCounter.h"
#include "host/Host.h"
#include "host/HostGL.h"
#include "bench/PassTimeTap.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Settings {
  const char* name;
  std::vector<std::pair<const char*, const char*>> values;
};

// A keyed figure (body and head over transparency) with stripes and a
// gradient so luma varies, shifted sideways by `shift` pixels.
ffglhost::Image Figure(int width, int height, int shift) {
  ffglhost::Image image(width, height);
  const float cx = 0.5f * static_cast<float>(width) + static_cast<float>(shift);
  const float h = static_cast<float>(height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = image.Row(y);
    const float fy = static_cast<float>(y);
    for (int x = 0; x < width; ++x) {
      const float dx = (static_cast<float>(x) - cx) / h;
      const float body = (dx * dx) / 0.02f + ((fy - 0.35f * h) * (fy - 0.35f * h)) / (0.12f * h * h);
      const float headY = (fy - 0.78f * h) / h;
      const bool inside = body < 1.0f || dx * dx + headY * headY < 0.01f;
      if (!inside) continue;
      const auto level = static_cast<std::uint8_t>(60 + (x * 7 + y * 3) % 160 * ((x / 8 + y / 8) % 2 ? 1 : 0) / 2 +
                                                   (95 * y) / std::max(1, height - 1));
      std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
      p[0] = level;
      p[1] = static_cast<std::uint8_t>(level * 3 / 4);
      p[2] = static_cast<std::uint8_t>(level / 2);
      p[3] = 255;
    }
  }
  return image;
}

struct Result {
  int frames = 0;
  std::array<double, passtap::kGroups> groups{};  // ms per frame
  double ratio = 0.0;                             // median of frame / main
  double wall = 0.0;                              // ms per frame call
  double glCalls = 0.0;
  double setUp[2] = {0.0, 0.0};       // INSTANTIATE_GL, ms
  double firstFrame[2] = {0.0, 0.0};  // ms
  std::vector<std::pair<unsigned, double>> draws;  // (program, median ms) in frame order, with --draws
};

std::unique_ptr<ffglhost::PluginInstance> MakeInstance(const ffglhost::PluginLibrary& library, ffglhost::Host& host,
                                                       int width, int height, const Settings& settings,
                                                       double& setUpMs) {
  const Clock::time_point start = Clock::now();
  auto instance = std::make_unique<ffglhost::PluginInstance>(library, host, width, height);
  glFinish();
  setUpMs = MillisecondsSince(start);
  passtap::Install();
  glcount::Install();
  for (const auto& [name, value] : settings.values) instance->SetParameterText(name, value);
  return instance;
}

Result Measure(const ffglhost::PluginLibrary& library, ffglhost::Host& host, int width, int height,
               const Settings& settings, int warmFrames, int frames, bool timeDraws) {
  Result result;
  const ffglhost::Image pictures[2] = {Figure(width, height, 0), Figure(width, height, std::max(2, width / 160))};
  ffglhost::FrameSettings frame;
  frame.readBack = false;
  const auto process = [&](ffglhost::PluginInstance& instance, int index) {
    frame.time += 1.0 / 30.0;
    const Clock::time_point start = Clock::now();
    const ffglhost::FrameResult r = instance.Process(pictures[index % 2], frame);
    glFinish();
    if (!r.Succeeded()) std::fprintf(stderr, "frame failed: %s\n", r.report.Summary().c_str());
    return MillisecondsSince(start);
  };

  auto first = MakeInstance(library, host, width, height, settings, result.setUp[0]);
  result.firstFrame[0] = process(*first, 0);
  {
    auto second = MakeInstance(library, host, width, height, settings, result.setUp[1]);
    result.firstFrame[1] = process(*second, 0);
  }
  passtap::Install();
  glcount::Install();
  for (int i = 1; i < warmFrames; ++i) process(*first, i);

  // Steady frames as raw PROCESS_OPENGL calls, so the counters see only
  // the plugin (the host's state checks around Process make GL calls too).
  FFGLTextureStruct texture{static_cast<FFUInt32>(width), static_cast<FFUInt32>(height), static_cast<FFUInt32>(width),
                            static_cast<FFUInt32>(height), first->InputTextureName()};
  FFGLTextureStruct* inputs[] = {&texture};
  ProcessOpenGLStruct call{1, inputs, first->FramebufferName()};
  glcount::TimeDraws(timeDraws);
  double wall = 0.0;
  long calls = 0;
  std::vector<std::array<double, passtap::kGroups>> perFrame;
  std::vector<std::vector<std::pair<unsigned, double>>> drawsPerFrame;
  for (int i = 0; i < frames; ++i) {
    passtap::Reset();
    const ffglhost::Image& picture = pictures[(warmFrames + i) % 2];
    glBindTexture(GL_TEXTURE_2D, first->InputTextureName());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    frame.time += 1.0 / 30.0;
    library.CallWith(ffcode::SET_TIME, &frame.time, first->Id());
    glBindFramebuffer(GL_FRAMEBUFFER, first->FramebufferName());
    glViewport(0, 0, width, height);
    glFinish();
    glcount::Start();
    const Clock::time_point start = Clock::now();
    library.CallWith(ffcode::PROCESS_OPENGL, &call, first->Id());
    glFinish();
    wall += MillisecondsSince(start);
    glcount::Stop();
    calls += glcount::Total();
    perFrame.push_back(passtap::Totals());
    if (timeDraws) drawsPerFrame.push_back(glcount::DrawTimes());
  }
  glcount::TimeDraws(false);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  result.frames = frames;
  // Medians, per group and of the per-frame ratio: on a shared machine a
  // frame now and then takes far longer, and within one frame the groups
  // suffer the same load, so the ratio holds better than either time.
  std::vector<double> values;
  const auto median = [&values] {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
  };
  for (std::size_t g = 0; g < passtap::kGroups; ++g) {
    values.clear();
    for (const auto& groups : perFrame) values.push_back(groups[g]);
    result.groups[g] = median();
  }
  values.clear();
  for (const auto& groups : perFrame) {
    double total = 0.0;
    for (double ms : groups) total += ms;
    values.push_back(groups[5] > 0.0 ? total / groups[5] : 0.0);
  }
  result.ratio = median();
  // Each draw's median over the frames that drew the same programs in the
  // same order as the last one.
  if (!drawsPerFrame.empty()) {
    result.draws = drawsPerFrame.back();
    for (std::size_t d = 0; d < result.draws.size(); ++d) {
      values.clear();
      for (const auto& draws : drawsPerFrame)
        if (draws.size() == result.draws.size() && draws[d].first == result.draws[d].first)
          values.push_back(draws[d].second);
      result.draws[d].second = median();
    }
  }
  result.wall = wall / frames;
  result.glCalls = static_cast<double>(calls) / frames;
  return result;
}

void PrintHeader() {
  std::printf("%-10s %-8s %6s", "size", "settings", "frames");
  for (const char* name : passtap::kGroupNames) std::printf(" %8s", name);
  std::printf(" %8s %8s %6s %7s %9s %9s\n", "frame", "wall", "f/main", "GL/frm", "set-up 1", "set-up 2");
}

void Print(int width, int height, const Settings& settings, const Result& r) {
  char size[24];
  std::snprintf(size, sizeof size, "%dx%d", width, height);
  std::printf("%-10s %-8s %6d", size, settings.name, r.frames);
  double total = 0.0;
  for (double ms : r.groups) {
    std::printf(" %8.2f", ms);
    total += ms;
  }
  std::printf(" %8.2f %8.2f %6.2f %7.1f %4.0f+%-4.0f %4.0f+%-4.0f\n", total, r.wall, r.ratio,
              r.glCalls, r.setUp[0], r.firstFrame[0], r.setUp[1], r.firstFrame[1]);
  if (!r.draws.empty()) {
    std::printf("    draws, median per frame (program: ms):");
    for (const auto& [program, ms] : r.draws) std::printf(" %u:%.1f", program, ms);
    std::printf("\n");
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  bool draws = false;
  const char* pluginPath = KYVI_QUORVELIN_PATH;
  int onlyWidth = 0, onlyHeight = 0;
  int frames = 12;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else if (std::strcmp(argv[i], "--draws") == 0) {
      draws = true;
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
               std::sscanf(argv[i + 1], "%dx%d", &onlyWidth, &onlyHeight) == 2) {
      ++i;
    } else if (std::strcmp(argv[i], "--plugin") == 0 && i + 1 < argc) {
      pluginPath = argv[++i];
    } else {
      std::fprintf(stderr, "usage: pass_bench [--quick] [--draws] [--frames N] [--size WxH] [--plugin PATH]\n");
      return 2;
    }
  }
  if (quick) frames = std::min(frames, 5);
  setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 1);
  setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 1);
  setenv("FX_PASS_TIMES", "1", 1);
  // The perf log also makes its queries eight at a time; the tap would take
  // them for pass groups.
  unsetenv("FX_PERF");
  setenv("FX_DEMO_CLOCK", "1", 1);

  const Settings cases[] = {
      {"defaults", {}},
      {"motion",
       {{"Motion_Mode", "Motion"}, {"Inertia", "2"}, {"Scope", "Person"}, {"Render_Scale", "50%"}}},
  };
  struct Size {
    int width, height;
  };
  std::vector<Size> sizes = {{640, 360}, {1280, 720}, {1920, 1080}};
  if (!quick) sizes.push_back({3840, 2160});
  if (onlyWidth > 0 && onlyHeight > 0) sizes = {{onlyWidth, onlyHeight}};

  ffglhost::Host host;
  ffglhost::PluginLibrary library(pluginPath);
  std::printf("Kyvi Quorvelin, ms per frame by pass group (GPU time), on %s\n", host.Renderer().c_str());
  std::printf("%s\n", pluginPath);
  std::printf("medians per frame; frame = sum of the groups; wall = mean frame call until glFinish;\n"
              "f/main = median of frame / main;\n"
              "set-up = INSTANTIATE_GL + first frame (ms) of the first and a second instance\n");
  PrintHeader();
  for (const Size& size : sizes) {
    const bool big = size.width > 1920;
    const int measured = big ? std::max(1, frames / 3) : frames;
    for (const Settings& settings : cases)
      Print(size.width, size.height, settings,
            Measure(library, host, size.width, size.height, settings, big ? 2 : 4, measured, draws));
  }
  return 0;
}
