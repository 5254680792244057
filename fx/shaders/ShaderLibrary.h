// The fixed GLSL pieces every program built from an effect's source is made
// of. The texts live in the .glsl files of this folder.
#pragma once

#include "fx/shaders/GlslNeeds.h"

#include <span>
#include <string>
#include <string_view>

namespace fx::shaders {

// The common shader library, studio-3D functions included: every library
// file once, after the files it needs. It declares no main() and names
// nothing that only one program variant declares. When the library's needs
// cannot be met the text is one #error line saying why, so the program fails
// to compile with that message in its log.
const std::string& CommonLibrary();

// The library files, by the names needs lines use.
std::span<const GlslFile> LibraryFiles();

// The library files and those only framework passes need (never part of an
// effect's program): temporal_restart.glsl.
std::span<const GlslFile> PassLibraryFiles();

// A pass shader with the files of PassLibraryFiles() it needs put in after
// its #version line; an error names the shader and the missing or circular
// need.
JoinedGlsl PassShaderWithNeeds(std::string_view name, std::string_view shader);

// Guarded forms of fragile built-ins (fxPow, fxSqrt, ...). Never itself
// routed through the safe-math renaming: inside it the built-ins keep their
// own names.
std::string_view SafeMathBlock();

// The main program's framework declarations (fxUV, fxUV0, revealField,
// inertiaField, fxInertiaPre), one per line.
std::string_view MainDeclarations();

// The state and pre variants' declarations (fxUV, fxUV0, revealField).
std::string_view VariantDeclarations();

// The main program's main(): generic inertia, the effect, studio 3D, motion
// reveal, output guard. Starts on a line of its own.
std::string_view MainWrapper();

// The variants' main(), writing fxState or fxPre of the undisplaced uv.
std::string_view StateMain();
std::string_view PreMain();

}  // namespace fx::shaders
