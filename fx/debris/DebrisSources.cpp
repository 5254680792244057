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

std::array<std::string, kDebrisPassCount> DebrisPassSources() {
  return {JoinDebrisSource("debris_sim.glsl", debrisglsl::debris_sim, DebrisLibrary()),
          JoinDebrisSource("debris_atlas.glsl", debrisglsl::debris_atlas, DebrisLibrary()),
          JoinDebrisSource("debris_bounds.glsl", debrisglsl::debris_bounds, DebrisLibrary()),
          JoinDebrisSource("debris_tiles.glsl", debrisglsl::debris_tiles, DebrisLibrary()),
          JoinDebrisSource("debris_copy.glsl", debrisglsl::debris_copy, DebrisLibrary())};
}

std::string DebrisTileVertexSource(bool copy) {
  return JoinDebrisSource("debris_render_vertex.glsl", debrisglsl::debris_render_vertex, DebrisLibrary(),
                          copy ? "#define COPY 1\n" : "#define COPY 0\n");
}

RenderSwitches SwitchesOf(const MaterialRow& row) {
  RenderSwitches switches;
  switches.flutter = row.mFlutA != 0.0f || row.mFlutW > 0.0f;
  switches.snap = row.mQuant > 0.5f;
  const int shape = std::clamp(row.mShape, 0, 8);
  switches.lit = shape != 3 && shape != 5 && shape != 6 && (shape != 4 || row.mAdditive < 0.5f);
  return switches;
}

std::string DebrisRenderSource(int shape, RenderSwitches switches) {
  auto flag = [](const char* name, bool on) { return std::string("#define ") + name + (on ? " 1\n" : " 0\n"); };
  const std::string defines = "#define SHAPE " + std::to_string(std::clamp(shape, 0, 8)) + "\n" +
                              flag("FLUTTER", switches.flutter) + flag("SNAP", switches.snap) +
                              flag("LIT", switches.lit);
  return JoinDebrisSource("debris_render.glsl", debrisglsl::debris_render, DebrisLibrary(), defines);
}

}  // namespace fx
