// The --list-params table: the plugin's identity, then one row per
// parameter with name, display name, type, range (with its unit), default,
// labels and, for plugins this host knows, what the parameter does.
#pragma once

#include <ostream>

namespace ffglhost {
class PluginLibrary;
}

namespace ffglrender {

void PrintParameterTable(const ffglhost::PluginLibrary& library, std::ostream& out);

}  // namespace ffglrender
