// The fragment sources of the debris programs, each used with the pass
// vertex shader. A pass file names the debris library files it needs
// (debris_hash.glsl, debris_reach.glsl) on its needs line; joining puts each
// needed file in once, after the #version line, so nothing here has to know
// their order. A joined source keeps its needs line, but no longer second,
// so building it as a pass program joins nothing more from the common
// library.
//
// A need that cannot be met (a file missing from the library, needs in a
// circle) gives a source of the #version line and one #error line naming the
// fault, so the program fails to build with that message in its log and
// debris stays off, as with any program that fails.
#pragma once

#include "fx/shaders/GlslNeeds.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace fx {

// debris_hash.glsl and debris_reach.glsl, by the names needs lines use.
std::span<const shaders::GlslFile> DebrisLibrary();

// `shader` with what it needs from `library` joined in; `defines` (whole
// lines) go right after the #version line, ahead of the joined files, so
// that they can steer them too.
std::string JoinDebrisSource(std::string_view name, std::string_view shader,
                             std::span<const shaders::GlslFile> library, std::string_view defines = {});

// The simulation, atlas and tile-list programs, in that order.
std::array<std::string, 3> DebrisPassSources();
// The render program of one shape (0..8, clamped), `#define SHAPE n` first.
std::string DebrisRenderSource(int shape);

}  // namespace fx
