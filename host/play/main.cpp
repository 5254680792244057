// ffgl-play: plays an FFGL 2 effect live in a window on a clip, a camera or
// the demo clip, its parameters as controls. Every failure to start is one
// line on standard error and a non-zero exit status.
#include "host/play/PlayOptions.h"
#include "host/play/PlaySession.h"
#include "host/render/Options.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) { stopRequested = 1; }

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  try {
    const ffglplay::PlayOptions options = ffglplay::ParsePlayOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::fputs(ffglplay::PlayUsageText(), stdout);
      return 0;
    }
    return ffglplay::RunPlay(options, [] { return stopRequested != 0; });
  } catch (const ffglrender::UsageError& error) {
    std::fprintf(stderr, "ffgl-play: %s (see ffgl-play --help)\n", OneLine(error.what()).c_str());
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ffgl-play: error: %s\n", OneLine(error.what()).c_str());
    return 1;
  }
}
