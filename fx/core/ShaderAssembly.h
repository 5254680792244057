// Turns an effect's GLSL source into the fragment code of its programs: the
// framework's switches and declarations, the guarded math block, the common
// shader library, the effect with its main() renamed, and the framework's own
// main(). Pure text work: runs at construction without a GL context and never
// fails (faults show up when the program is compiled).
#pragma once

#include <string>
#include <string_view>

namespace fx {

// True when the effect source mentions neither "bodyVel" nor "inertia": the
// framework then applies its own inertia to the effect's coordinate.
bool UsesGenericInertia(std::string_view effectSource);

// True when the effect source names the motion field ("motionAt" or
// "motionField"): its main, state and pre programs may read it.
bool ReadsMotionField(std::string_view effectSource);

// Routes calls of fragile built-ins (smoothstep, normalize, sqrt, pow, atan,
// log2, log) to their guarded fx versions.
std::string SubstituteSafeMath(std::string text);

std::string AssembleMainProgram(std::string_view effectSource, bool studio3D, bool frameworkMotion);
std::string AssembleStateVariant(std::string_view effectSource);
std::string AssemblePreVariant(std::string_view effectSource);

}  // namespace fx
