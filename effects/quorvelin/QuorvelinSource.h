// The Quorvelin effect's GLSL source, as handed to the framework's setup().
#pragma once

#include <string_view>

namespace quorvelin {

std::string_view EffectSource();

}  // namespace quorvelin
