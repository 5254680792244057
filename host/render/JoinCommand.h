// ffgl-render --join OUT PIECES...: the pieces of one render (see
// PiecePlan.h) joined into one video without encoding them again. Before
// anything is written the pieces are checked to fit: the same size, rate
// and encoding, and frame ranges that follow each other with no gap and no
// overlap. The sound of --input, when given, is written once over the
// whole, copied or encoded as a render would, so it has no seam.
#pragma once

#include "host/render/Options.h"

#include <functional>

namespace ffglrender {

// Returns the exit status. Throws ffglhost::HostError (exit 1) naming the
// piece that is missing, unreadable or does not fit; OUT is then not
// written. `interrupted` is polled between packets.
int RunJoin(const Options& options, const std::function<bool()>& interrupted);

}  // namespace ffglrender
