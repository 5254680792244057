#include "fx/shaders/ShaderLibrary.h"

#include "kyvi_fx_glsl.h"

#include <vector>

namespace fx::shaders {

std::span<const GlslFile> LibraryFiles() {
  static const GlslFile files[] = {
      {"library_inputs.glsl", fxlibglsl::library_inputs},
      {"library_space.glsl", fxlibglsl::library_space},
      {"library_noise.glsl", fxlibglsl::library_noise},
      {"library_image.glsl", fxlibglsl::library_image},
      {"library_output.glsl", fxlibglsl::library_output},
      {"library_studio3d.glsl", fxlibglsl::library_studio3d},
      {"library_luma.glsl", fxlibglsl::library_luma},
      {"library_golden_taps.glsl", fxlibglsl::library_golden_taps},
  };
  return files;
}

const std::string& CommonLibrary() {
  static const std::string text = [] {
    JoinedGlsl joined = JoinLibrary(LibraryFiles());
    return joined.Ok() ? std::move(joined.text) : "#error " + joined.error + "\n";
  }();
  return text;
}

std::span<const GlslFile> PassLibraryFiles() {
  static const std::vector<GlslFile> files = [] {
    std::vector<GlslFile> all(LibraryFiles().begin(), LibraryFiles().end());
    all.push_back({"temporal_restart.glsl", fxlibglsl::temporal_restart});
    return all;
  }();
  return files;
}

JoinedGlsl PassShaderWithNeeds(std::string_view name, std::string_view shader) {
  return WithNeeds(name, shader, PassLibraryFiles());
}

std::string_view SafeMathBlock() { return fxlibglsl::assembly_safe_math; }
std::string_view MainDeclarations() { return fxlibglsl::assembly_main_prelude; }
std::string_view VariantDeclarations() { return fxlibglsl::assembly_variant_prelude; }
std::string_view MainWrapper() { return fxlibglsl::assembly_main_wrapper; }
std::string_view StateMain() { return fxlibglsl::assembly_state_main; }
std::string_view PreMain() { return fxlibglsl::assembly_pre_main; }

}  // namespace fx::shaders
