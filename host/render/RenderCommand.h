// ffgl-render's work: load the plugin, open the input and output, drive an
// instance frame by frame on a headless context and report.
#pragma once

#include "Options.h"

#include <functional>

namespace ffglrender {

// Returns the exit status. Throws ffglhost::HostError (exit 1) for anything
// that stops the render; `interrupted` is polled between frames.
int RunRender(const Options& options, const std::function<bool()>& interrupted);

}  // namespace ffglrender
