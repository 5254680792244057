// ffgl-render: renders pictures through an FFGL 2 effect plugin on a headless
// OpenGL context. Every failure is one line on standard error and a non-zero
// exit status; no output file is left half-written.
#include "host/CommandMain.h"
#include "host/render/Options.h"
#include "host/render/RenderCommand.h"

#include <cstdio>

int main(int argc, char** argv) {
  return ffglhost::RunCommandMain("ffgl-render", argc, argv, [](const auto& arguments, const auto& stopRequested) {
    const ffglrender::Options options = ffglrender::ParseOptions(arguments);
    if (options.help || options.version) {
      std::fputs(options.help ? ffglrender::UsageText() : ffglrender::VersionText(), stdout);
      return 0;
    }
    return ffglrender::RunRender(options, stopRequested);
  });
}
