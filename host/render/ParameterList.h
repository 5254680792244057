// The --list-params table: the plugin's identity, then one row per
// parameter with name, display name, type, range, default and labels.
#pragma once

#include <ostream>

namespace ffglhost {
class PluginLibrary;
}

namespace ffglrender {

void PrintParameterTable(const ffglhost::PluginLibrary& library, std::ostream& out);

}  // namespace ffglrender
