#include "fx/shaders/ShaderLibrary.h"

#include "kyvi_fx_glsl.h"

namespace fx::shaders {

const std::string& CommonLibrary() {
  static const std::string text = [] {
    std::string joined;
    for (std::string_view part : {fxlibglsl::library_inputs, fxlibglsl::library_space, fxlibglsl::library_noise,
                                  fxlibglsl::library_image, fxlibglsl::library_output, fxlibglsl::library_studio3d})
      joined += part;
    return joined;
  }();
  return text;
}

std::string_view SafeMathBlock() { return fxlibglsl::assembly_safe_math; }
std::string_view MainDeclarations() { return fxlibglsl::assembly_main_prelude; }
std::string_view VariantDeclarations() { return fxlibglsl::assembly_variant_prelude; }
std::string_view MainWrapper() { return fxlibglsl::assembly_main_wrapper; }
std::string_view StateMain() { return fxlibglsl::assembly_state_main; }
std::string_view PreMain() { return fxlibglsl::assembly_pre_main; }

}  // namespace fx::shaders
