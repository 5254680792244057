/*
 * Gathers the effect library's GLSL texts into one registry of name and text pairs and builds the
 * shared texts from it. CommonLibrary and VariantLibrary join whatever their prelude's needs line
 * names from that registry, and each result is kept in a function-local static, so the join runs
 * once per process. Any failure is cached too, as a single #error line. PassShaderWithNeeds hands
 * a pass shader to the same joiner with the same registry. The remaining accessors return fixed
 * texts; the two declaration accessors return their prelude with the needs line cut off.
 */
#include "fx/shaders/ShaderLibrary.h"

#include "kyvi_fx_glsl.h"

namespace fx::shaders {

namespace {

// JoinNeeds leaves the declarations out of its result, so this is only the files they need. On
// failure the #error line makes the GL compile fail and carry the message into its log.
std::string LibraryNamedBy(std::string_view name, std::string_view declarations) {
  JoinedGlsl joined = JoinNeeds(name, declarations, Registry());
  return joined.Ok() ? std::move(joined.text) : "#error " + joined.error + "\n";
}

}  // namespace

// The order of this array does not decide the join order; the needs lines do.
std::span<const GlslFile> Registry() {
  static const GlslFile files[] = {
      {"library_inputs.glsl", fxlibglsl::library_inputs},
      {"library_space.glsl", fxlibglsl::library_space},
      {"library_noise.glsl", fxlibglsl::library_noise},
      {"library_image.glsl", fxlibglsl::library_image},
      {"library_output.glsl", fxlibglsl::library_output},
      {"library_studio3d.glsl", fxlibglsl::library_studio3d},
      {"library_luma.glsl", fxlibglsl::library_luma},
      {"library_golden_taps.glsl", fxlibglsl::library_golden_taps},
      {"temporal_restart.glsl", fxlibglsl::temporal_restart},
      {"debris_hash.glsl", fxlibglsl::debris_hash},
      {"debris_reach.glsl", fxlibglsl::debris_reach},
      {"physics_spring_step.glsl", fxlibglsl::physics_spring_step},
      {"mask_taps.glsl", fxlibglsl::mask_taps},
  };
  return files;
}

const std::string& CommonLibrary() {
  // The prelude serves twice: its needs line drives this join, and MainDeclarations hands out the
  // rest of its text.
  static const std::string text = LibraryNamedBy("assembly_main_prelude.glsl", fxlibglsl::assembly_main_prelude);
  return text;
}

const std::string& VariantLibrary() {
  static const std::string text =
      LibraryNamedBy("assembly_variant_prelude.glsl", fxlibglsl::assembly_variant_prelude);
  return text;
}

JoinedGlsl PassShaderWithNeeds(std::string_view name, std::string_view shader, std::string_view defines) {
  return WithNeeds(name, shader, Registry(), defines);
}

std::string_view SafeMathBlock() { return fxlibglsl::assembly_safe_math; }
// AfterNeedsLine returns a view into the same static text, so the view stays valid for the whole
// run.
std::string_view MainDeclarations() { return AfterNeedsLine(fxlibglsl::assembly_main_prelude); }
std::string_view VariantDeclarations() { return AfterNeedsLine(fxlibglsl::assembly_variant_prelude); }
std::string_view MainWrapper() { return fxlibglsl::assembly_main_wrapper; }
std::string_view StateMain() { return fxlibglsl::assembly_state_main; }
std::string_view PreMain() { return fxlibglsl::assembly_pre_main; }

}  // namespace fx::shaders
