// The Kyvi Quorvelin main program's parameter uniforms, in table order.
#pragma once

#include <string>
#include <vector>

namespace shadertest {

inline const std::vector<std::string> kQuorvelinParams = {
    "Lines",        "Height",      "Line",   "Hue",      "Saturation", "Volume_3D",   "Mix",
    "Motion_Mode",  "Motion",      "Motion_Sens", "Motion_Decay", "Studio_3D", "Debris", "Collide",
    "Ground",       "Material",    "Edge_Smooth", "Inertia",  "Scope",      "Mask_Source", "Luma_Key",
    "Render_Scale"};

// A small effect with memory: a state and a pre function besides its main().
inline constexpr const char* kMemoryEffectSource =
    "vec4 fxState(vec2 uv) { return stateAt(uv) * 0.9 + vec4(maskAt(uv)) * 0.1; }\n"
    "vec4 fxPre(vec2 uv) { return vec4(fbm2(toP(uv) * 4.0), snoise(vec3(uv, time)), preCell(uv).r, 1.0); }\n"
    "void main() { fragColor = safePM(srcPM(i_uv / maxUV) + preAt(fxUV / maxUV)); }\n";

}  // namespace shadertest
