/*
 * Builds the GLSL text of each debris program by joining its shader with its defines and the
 * library files it needs through the one shaders joiner. A need that cannot be met is turned into
 * a source that is sure to fail to compile. For the render program, the defines come from a
 * material row: its shape is clamped to 0..8, and SwitchesOf decides which optional code is
 * compiled in.
 */
#include "fx/debris/DebrisSources.h"

#include "fx/shaders/ShaderLibrary.h"
#include "kyvi_fx_glsl.h"

#include <algorithm>

namespace fx {
namespace {

constexpr std::string_view kVersionLine = "#version 410 core\n";

}  // namespace

std::string JoinDebrisSource(std::string_view name, std::string_view shader, std::string_view defines) {
  shaders::JoinedGlsl joined = shaders::PassShaderWithNeeds(name, shader, defines);
  // The failed source is just the version line and an #error naming the fault, so the program
  // build fails with that message in its log and debris stays off.
  if (!joined.Ok()) return std::string(kVersionLine) + "#error " + joined.error + "\n";
  return std::move(joined.text);
}

std::array<std::string, kDebrisPassCount> DebrisPassSources() {
  return {JoinDebrisSource("debris_sim.glsl", debrisglsl::debris_sim),
          JoinDebrisSource("debris_atlas.glsl", debrisglsl::debris_atlas),
          JoinDebrisSource("debris_bounds.glsl", debrisglsl::debris_bounds),
          JoinDebrisSource("debris_tiles.glsl", debrisglsl::debris_tiles),
          JoinDebrisSource("debris_copy.glsl", debrisglsl::debris_copy)};
}

std::string DebrisTileVertexSource(bool copy) {
  return JoinDebrisSource("debris_render_vertex.glsl", debrisglsl::debris_render_vertex,
                          copy ? "#define COPY 1\n" : "#define COPY 0\n");
}

RenderSwitches SwitchesOf(const MaterialRow& row) {
  RenderSwitches switches;
  // Flutter is kept when the row has any amplitude or a positive rate. Leaf Paper (0.28, 5.0)
  // keeps it; Fragment (0, 0) leaves it out.
  switches.flutter = row.mFlutA != 0.0f || row.mFlutW > 0.0f;
  switches.snap = row.mQuant > 0.5f;
  const int shape = std::clamp(row.mShape, 0, 8);
  // Shapes 3, 5 and 6 are never lit, and shape 4 is lit only below half additive, so Gas Fire
  // (shape 4, mAdditive 0.5) is not lit. The clamp first turns a shape such as -2 into 0.
  switches.lit = shape != 3 && shape != 5 && shape != 6 && (shape != 4 || row.mAdditive < 0.5f);
  return switches;
}

std::string DebrisRenderSource(int shape, RenderSwitches switches) {
  auto flag = [](const char* name, bool on) { return std::string("#define ") + name + (on ? " 1\n" : " 0\n"); };
  // The same 0..8 clamp as in SwitchesOf, so the shape a program is built for matches the one its
  // switches were chosen by.
  const std::string defines = "#define SHAPE " + std::to_string(std::clamp(shape, 0, 8)) + "\n" +
                              flag("FLUTTER", switches.flutter) + flag("SNAP", switches.snap) +
                              flag("LIT", switches.lit);
  return JoinDebrisSource("debris_render.glsl", debrisglsl::debris_render, defines);
}

}  // namespace fx
