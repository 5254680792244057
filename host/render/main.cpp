// ffgl-render: renders pictures through an FFGL 2 effect plugin on a headless
// OpenGL context. Every failure is one line on standard error and a non-zero
// exit status; no output file is left half-written.
#include "host/CommandMain.h"
#include "host/GLContext.h"
#include "host/render/JoinCommand.h"
#include "host/render/Options.h"
#include "host/render/RenderCommand.h"

#include <cstdio>

namespace {

int ListDevices() {
  const std::vector<ffglhost::GLDevice> devices = ffglhost::GLContext::Devices();
  if (devices.empty()) std::puts("EGL lists no devices here; renders use Mesa's surfaceless platform");
  for (const ffglhost::GLDevice& d : devices)
    std::printf("%d: %s%s%s%s\n", d.number, d.renderer.c_str(), d.software ? " (software)" : "",
                d.file.empty() ? "" : " on ", d.file.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return ffglhost::RunCommandMain("ffgl-render", argc, argv, [](const auto& arguments, const auto& stopRequested) {
    const ffglrender::Options options = ffglrender::ParseOptions(arguments);
    if (options.help || options.version) {
      std::fputs(options.help ? ffglrender::UsageText() : ffglrender::VersionText(), stdout);
      return 0;
    }
    if (options.device == "list") return ListDevices();
    if (options.device) ffglhost::GLContext::ChooseDevice(*options.device);
    if (options.join) return ffglrender::RunJoin(options, stopRequested);
    return ffglrender::RunRender(options, stopRequested);
  });
}
