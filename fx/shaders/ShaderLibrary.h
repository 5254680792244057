// The fixed GLSL pieces every program built from an effect's source is made
// of. The texts live in the .glsl files of this folder.
#pragma once

#include "fx/shaders/GlslNeeds.h"

#include <span>
#include <string>
#include <string_view>

namespace fx::shaders {

// Every GLSL file a program may name on its needs line, by that name: the
// common library of effect programs, temporal_restart.glsl and the debris
// passes' debris_hash.glsl and debris_reach.glsl. The one registry joining
// reads.
std::span<const GlslFile> Registry();

// The common shader library of the main program and of the variants: the
// files their declarations name on their needs lines (studio-3D functions
// included), each once and after the files it needs. It declares no main()
// and names nothing that only one program variant declares. When the needs
// cannot be met the text is one #error line saying why, so the program fails
// to compile with that message in its log.
const std::string& CommonLibrary();
const std::string& VariantLibrary();

// A pass shader with `defines` and the registry files it needs put in after
// its #version line; an error names the shader and the missing or circular
// need.
JoinedGlsl PassShaderWithNeeds(std::string_view name, std::string_view shader, std::string_view defines = {});

// Guarded forms of fragile built-ins (fxPow, fxSqrt, ...). Never itself
// routed through the safe-math renaming: inside it the built-ins keep their
// own names.
std::string_view SafeMathBlock();

// The main program's framework declarations (fxUV, fxUV0, revealField,
// inertiaField, fxInertiaPre), one per line, without their needs line.
std::string_view MainDeclarations();

// The state and pre variants' declarations (fxUV, fxUV0, revealField),
// without their needs line.
std::string_view VariantDeclarations();

// The main program's main(): generic inertia, the effect, studio 3D, motion
// reveal, output guard. Starts on a line of its own.
std::string_view MainWrapper();

// The variants' main(), writing fxState or fxPre of the undisplaced uv.
std::string_view StateMain();
std::string_view PreMain();

}  // namespace fx::shaders
