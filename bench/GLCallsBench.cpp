// GL calls the Kyvi Quorvelin plugin makes per steady frame, by function,
// through raw PROCESS_OPENGL calls after a few warm-up frames (every target
// made, every program compiled). Run by hand; prints one block per case.
//   gl_calls_bench [plugin library]
#include "bench/GLCallCounter.h"
#include "host/Host.h"
#include "host/HostGL.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

struct Case {
  const char* name;
  int width, height;
  std::vector<std::pair<const char*, const char*>> settings;
};

void Run(const Case& c, const char* pluginPath) {
  ffglhost::Host host;
  ffglhost::PluginLibrary library(pluginPath);
  ffglhost::PluginInstance instance(library, host, c.width, c.height);
  for (const auto& [name, value] : c.settings) instance.SetParameterText(name, value);
  ffglhost::Image input(c.width, c.height);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const auto level = static_cast<std::uint8_t>((x * 255) / std::max(1, c.width - 1));
      input.Set(x, y, {level, level, level, static_cast<std::uint8_t>(x < c.width / 2 ? 255 : 0)});
    }
  ffglhost::FrameSettings settings;
  for (int warm = 0; warm < 4; ++warm) {
    settings.time += 1.0 / 60.0;
    instance.Process(input, settings);
  }
  glcount::Install();  // after the host and the plugin have initialised GLEW
  FFGLTextureStruct texture{static_cast<FFUInt32>(c.width), static_cast<FFUInt32>(c.height),
                            static_cast<FFUInt32>(c.width), static_cast<FFUInt32>(c.height),
                            instance.InputTextureName()};
  FFGLTextureStruct* inputs[] = {&texture};
  ProcessOpenGLStruct frame{1, inputs, instance.FramebufferName()};
  glBindFramebuffer(GL_FRAMEBUFFER, instance.FramebufferName());
  glViewport(0, 0, c.width, c.height);
  const int kFrames = std::getenv("GLCOUNT_TRACE") ? 1 : 10;
  glcount::Start();
  for (int i = 0; i < kFrames; ++i) library.CallWith(ffcode::PROCESS_OPENGL, &frame, instance.Id());
  glcount::Stop();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  std::printf("%s (%dx%d): %.1f GL calls per steady frame\n", c.name, c.width, c.height,
              static_cast<double>(glcount::Total()) / kFrames);
  for (const auto& [name, count] : glcount::Counts())
    std::printf("  %-22s %6.1f\n", name.c_str(), static_cast<double>(count) / kFrames);
}

}  // namespace

// An argument names another build of the plugin to count (an older one, to compare).
int main(int argc, char** argv) {
  const char* pluginPath = argc > 1 ? argv[1] : KYVI_QUORVELIN_PATH;
  setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 1);
  setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 1);
  setenv("FX_DEMO_CLOCK", "1", 1);
  const std::vector<Case> cases = {
      {"defaults", 640, 360, {}},
      {"person, motion reveal, edge smoothing", 640, 360,
       {{"Scope", "Person"}, {"Motion_Mode", "Motion"}}},
      {"render scale 50%", 640, 360, {{"Render_Scale", "50%"}}},
      {"person, debris (Sand Dust)", 640, 360, {{"Scope", "Person"}, {"Material", "Sand Dust"}}},
  };
  for (const Case& c : cases) Run(c, pluginPath);
  return 0;
}
