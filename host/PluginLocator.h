// Which plugin the programs load: the one named with --plugin, else the
// default plugin (Kyvi Quorvelin) found relative to the running program:
// installed (P/bin/ffgl-render -> P/lib/ffgl/), in the build tree
// (build/host/ -> build/plugin/), or in the program's own folder.
#pragma once

#include <optional>
#include <string>

namespace ffglhost {

// The first existing default candidate; throws HostError naming the places
// looked at when there is none.
std::string DefaultPluginPath();

// `named` as given when there is one (the default is then not looked for, so
// a host copied anywhere runs any plugin); else DefaultPluginPath().
std::string ChosenPluginPath(const std::optional<std::string>& named);

}  // namespace ffglhost
