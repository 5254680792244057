/*
 * Builds a main program's fragment source: the kit's header, one float uniform declaration per
 * parameter, then the effect's code, so the effect can use each parameter by name.
 */
#include "ffgl/ShaderSources.h"

#include "kyvi_ffgl_glsl.h"

namespace ffgl {

std::string_view MainVertexShader() { return kitglsl::quad_vertex; }
std::string_view FragmentHeader() { return kitglsl::fragment_header; }

std::string WrapFragmentCode(const std::vector<std::shared_ptr<ffglqs::Param>>& params,
                             std::string_view fragmentCode) {
  std::string text(FragmentHeader());
  for (const auto& param : params) text += "uniform float " + param->GetName() + ";\n";
  text += fragmentCode;
  return text;
}

}  // namespace ffgl
