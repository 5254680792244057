// Where the default plugin (Kyvi Quorvelin) is: built next to this command
// in the same build tree, or at the path fixed when the command was built.
#pragma once

#include <string>

namespace ffglhost {

// The first existing candidate; throws HostError naming the
// places looked at when there is none.
std::string DefaultPluginPath();

}  // namespace ffglhost
