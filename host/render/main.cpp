// ffgl-render: renders pictures through an FFGL 2 effect plugin on a headless
// OpenGL context. Every failure is one line on standard error and a non-zero
// exit status; no output file is left half-written.
#include "host/HostError.h"
#include "host/render/Options.h"
#include "host/render/RenderCommand.h"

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
    const ffglrender::Options options = ffglrender::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help || options.version) {
      std::fputs(options.help ? ffglrender::UsageText() : ffglrender::VersionText(), stdout);
      return 0;
    }
    return ffglrender::RunRender(options, [] { return stopRequested != 0; });
  } catch (const ffglrender::UsageError& error) {
    std::fprintf(stderr, "ffgl-render: %s (see ffgl-render --help)\n", OneLine(error.what()).c_str());
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ffgl-render: error: %s\n", OneLine(error.what()).c_str());
    return stopRequested ? 130 : 1;
  }
}
