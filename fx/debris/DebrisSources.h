// The fragment sources of the debris programs, each used with the pass
// vertex shader. A pass file names the debris library files it needs
// (debris_hash.glsl, debris_reach.glsl) on its needs line; the one joiner
// (fx/shaders) puts each needed file in once, after the #version line and
// the defines, from the one registry, so nothing here has to know their
// order. A joined source states no needs, so building it as a pass program
// joins nothing more.
//
// A need that cannot be met (a file missing from the library, needs in a
// circle) gives a source of the #version line and one #error line naming the
// fault, so the program fails to build with that message in its log and
// debris stays off, as with any program that fails.
#pragma once

#include "fx/debris/Materials.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace fx {

// `shader` joined with `defines` and what it needs (shaders::PassShaderWithNeeds),
// or the #version line and one #error line when a need cannot be met.
std::string JoinDebrisSource(std::string_view name, std::string_view shader, std::string_view defines = {});

// The fragment sources of the passes, by position in DebrisPassSources().
enum DebrisPass : std::size_t { kSimulationPass, kAtlasPass, kBoundsPass, kTilesPass, kCopyPass, kDebrisPassCount };
std::array<std::string, kDebrisPassCount> DebrisPassSources();
// What a material's pieces may do beyond their shape, compiled into its
// render program: fluttering, snapping to a grid, being lit like objects.
// A switch that is off leaves the code out; one that is on keeps the
// material's own test, so all on draws every material.
struct RenderSwitches {
  bool flutter = true;
  bool snap = true;
  bool lit = true;
};
// The switches a material row needs (a shape that glows or is a drop is
// never lit like an object; gas only when it glows less than half).
RenderSwitches SwitchesOf(const MaterialRow& row);

// The render program of one shape (0..8, clamped): `#define SHAPE n` and the
// switches' defines first.
std::string DebrisRenderSource(int shape, RenderSwitches switches = {});
// The vertex shader of the render and of the copy (one quad per screen tile).
std::string DebrisTileVertexSource(bool copy);

}  // namespace fx
