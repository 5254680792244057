// ffgl-play's run: the plugin loaded, the input opened, the window and its
// context, the plugin's instance in that context, then frame after frame
// until the window closes, --seconds pass or `stopRequested` turns true.
// Throws ffglhost::HostError (one line) for anything that stops it from
// starting or going on; a parameter value the plugin refuses is shown in
// the panel instead.
#pragma once

#include "host/play/PlayOptions.h"

#include <functional>

namespace ffglplay {

// The exit status: 0 after a close or the time asked for, 130 after a stop.
int RunPlay(const PlayOptions& options, const std::function<bool()>& stopRequested);

}  // namespace ffglplay
