// ffgl-play: plays an FFGL 2 effect live in a window on a clip, a camera or
// the demo clip, its parameters as controls. Every failure to start is one
// line on standard error and a non-zero exit status.
#include "host/play/PlayOptions.h"
#include "host/play/PlaySession.h"
#include "host/CommandMain.h"

#include <cstdio>

int main(int argc, char** argv) {
  return ffglhost::RunCommandMain("ffgl-play", argc, argv, [](const auto& arguments, const auto& stopRequested) {
    const ffglplay::PlayOptions options = ffglplay::ParsePlayOptions(arguments);
    if (options.help || options.version) {
      std::fputs(options.help ? ffglplay::PlayUsageText() : ffglplay::PlayVersionText(), stdout);
      return 0;
    }
    return ffglplay::RunPlay(options, stopRequested);
  });
}
