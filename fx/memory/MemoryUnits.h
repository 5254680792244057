// Texture units of the memory services. Pass inputs share the framework's
// units (0 input, 1 mask field, 3 motion field, 5 physics field); the memory
// textures have their own, the same in the main program and the variants.
#pragma once

#include "GL.h"

namespace fx::memoryunits {

inline constexpr GLuint kInput = 0;
inline constexpr GLuint kMaskField = 1;
inline constexpr GLuint kMotionField = 3;
inline constexpr GLuint kPre = 4;
inline constexpr GLuint kPhysField = 5;
inline constexpr GLuint kState = 8;
inline constexpr GLuint kEcho0 = 9;  // echoes 0..3 on units 9..12

}  // namespace fx::memoryunits
