// The fixed GLSL pieces every program built from an effect's source is made
// of. The texts live in the .glsl files of this folder.
#pragma once

#include <string>
#include <string_view>

namespace fx::shaders {

// The common shader library, studio-3D functions included, in
// declare-before-use order. It declares no main() and names nothing that
// only one program variant declares.
const std::string& CommonLibrary();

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
