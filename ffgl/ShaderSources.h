// The kit's side of every main program: the vertex shader and the fragment
// header that goes in front of an effect's fragment code.
#pragma once

#include "ffgl/Params.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ffgl {

std::string_view MainVertexShader();
std::string_view FragmentHeader();

// Header, then "uniform float <name>;" and a newline per parameter in table
// order, then the fragment code.
std::string WrapFragmentCode(const std::vector<std::shared_ptr<ffglqs::Param>>& params,
                             std::string_view fragmentCode);

}  // namespace ffgl
