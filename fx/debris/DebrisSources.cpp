#include "fx/debris/DebrisSources.h"

#include "kyvi_fx_glsl.h"

#include <algorithm>

namespace fx {
namespace {

constexpr std::string_view kVersionLine = "#version 410 core\n";

}  // namespace

std::span<const shaders::GlslFile> DebrisLibrary() {
  static const shaders::GlslFile files[] = {
      {"debris_hash.glsl", debrisglsl::debris_hash},
      {"debris_reach.glsl", debrisglsl::debris_reach},
  };
  return files;
}

std::string JoinDebrisSource(std::string_view name, std::string_view shader,
                             std::span<const shaders::GlslFile> library, std::string_view defines) {
  shaders::JoinedGlsl joined = shaders::WithNeeds(name, shader, library);
  if (!joined.Ok()) return std::string(kVersionLine) + "#error " + joined.error + "\n";
  std::string& text = joined.text;
  std::size_t afterVersion = 0;
  if (text.starts_with("#version")) {
    if (text.find('\n') == std::string::npos) text += '\n';
    afterVersion = text.find('\n') + 1;
  }
  text.insert(afterVersion, defines);
  return std::move(joined.text);
}

std::array<std::string, 3> DebrisPassSources() {
  return {JoinDebrisSource("debris_sim.glsl", debrisglsl::debris_sim, DebrisLibrary()),
          JoinDebrisSource("debris_atlas.glsl", debrisglsl::debris_atlas, DebrisLibrary()),
          JoinDebrisSource("debris_tiles.glsl", debrisglsl::debris_tiles, DebrisLibrary())};
}

std::string DebrisRenderSource(int shape) {
  const std::string define = "#define SHAPE " + std::to_string(std::clamp(shape, 0, 8)) + "\n";
  return JoinDebrisSource("debris_render.glsl", debrisglsl::debris_render, DebrisLibrary(), define);
}

}  // namespace fx
