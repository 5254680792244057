// ffgl-render --vary: the same frame rendered once per value (or pair of
// values) of one or two parameters, each by a fresh instance through the
// frames before it, laid out in one labelled PNG.
#pragma once

#include "host/render/InputChain.h"
#include "host/render/Options.h"
#include "host/ParameterFile.h"

#include <functional>
#include <vector>

namespace ffglhost {
class PluginLibrary;
}

namespace ffglrender {

struct Plan;

// Checks every cell's values, then renders the cells and writes the sheet
// to plan.output (already claimed). `first` is the input opened for the
// plan; later cells open it again. Returns the exit status. Throws
// ffglhost::HostError: a value a parameter cannot take, a parameter varied
// twice, a failed frame, an interruption.
int RunContactSheet(const Options& options, const ffglhost::PluginLibrary& library,
                    const std::vector<ffglhost::ParameterFileEntry>& fromFile, const Plan& plan, InputChain first,
                    const std::function<bool()>& interrupted);

}  // namespace ffglrender
