// Every texture unit the framework uses, in one table: link-time sampler
// set-up, the per-frame binds and the tests all read it from here.
//
// Two kinds of unit share the numbers. Pass programs (one analysis pass, one
// memory or debris pass) number their own inputs from 0 (kPassInput0..2) and
// never see the main program's units. The main program and the effect's
// variant programs (state, pre) sample the frame's named resources on fixed
// units; those never change, so a sampler is set once after linking and a
// frame only binds textures.
#pragma once

#include "ffgl/GL.h"

#include <array>
#include <string_view>

namespace fx::units {

// Inputs of a pass program, in the order the pass declares them; a pass
// with more inputs goes on upwards with PassInput(n), n <= kHighest.
constexpr GLuint PassInput(GLuint n) { return n; }
inline constexpr GLuint kPassInput0 = 0;
inline constexpr GLuint kPassInput1 = 1;
inline constexpr GLuint kPassInput2 = 2;

// The main program's and the variants' named resources.
inline constexpr GLuint kInput = 0;         // inputTexture: the frame's current input
inline constexpr GLuint kMaskField = 1;     // maskField: newest stabilised mask field
inline constexpr GLuint kMotionField = 3;   // motionField: newest motion field (framework motion)
inline constexpr GLuint kPre = 4;           // preTex: pre-pass target (effect memory)
inline constexpr GLuint kPhysField = 5;     // physField: newest displacement of the physics field
inline constexpr GLuint kRevealField = 6;   // revealField: newest reveal trail, or none
inline constexpr GLuint kState = 8;         // stateTex: newest state (effect memory)
inline constexpr GLuint kEcho0 = 9;         // echoTex0..3: echo history slots (effect memory)
inline constexpr GLuint kEchoCount = 4;
inline constexpr GLuint kInertiaField = 15; // inertiaField: low-passed displacement, or none

// Units above this are never touched, so restoring the host's state only
// has to look at 0..kHighest.
inline constexpr GLuint kHighest = 15;

struct Sampler {
  std::string_view name;
  GLuint unit;
};

// Every sampler the main program (and a variant program) may declare.
// Missing ones are skipped at set-up.
inline constexpr std::array<Sampler, 12> kMainSamplers = {{
    {"inputTexture", kInput},
    {"maskField", kMaskField},
    {"motionField", kMotionField},
    {"preTex", kPre},
    {"physField", kPhysField},
    {"revealField", kRevealField},
    {"stateTex", kState},
    {"echoTex0", kEcho0},
    {"echoTex1", kEcho0 + 1},
    {"echoTex2", kEcho0 + 2},
    {"echoTex3", kEcho0 + 3},
    {"inertiaField", kInertiaField},
}};

}  // namespace fx::units
