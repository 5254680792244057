// Everything one frame is computed with, built once per frame before the
// first pass and then handed by const reference to every pass group,
// subsystem and hook. Nothing in it changes while the frame runs: the field
// textures name what the analysis passes write this frame (decided before
// they run), so a reader after the fields group sees this frame's results.
#pragma once

#include "ffgl/FFGLTypes.h"
#include "ffgl/GL.h"
#include "ffgl/Params.h"
#include "ffgl/ProgramUniforms.h"
#include "ffgl/ScreenQuad.h"
#include "fx/gpu/FrameGeometry.h"
#include "fx/gpu/FrameParams.h"

namespace fx {

// The pass groups of a frame, in order; diagnostics time each one from its
// start to the next group's start.
enum class PassGroup { Stab, Fields, Hist, Pre, State, Main, Blit, Debris };
inline constexpr int kPassGroupCount = 8;

struct Viewport {
  GLint x = 0, y = 0, width = 0, height = 0;
};

struct FrameContext {
  // The host's side of the frame.
  GLuint hostInput = 0;               // the host's input texture
  FFUInt32 inputWidth = 0, inputHeight = 0;                  // the picture
  FFUInt32 inputHardwareWidth = 0, inputHardwareHeight = 0;  // its allocation
  GLuint hostFramebuffer = 0;         // bound for draw and read when the frame began
  Viewport hostViewport;              // the host's viewport (the one GL query per frame)

  // Geometry.
  float renderScale = 1.0f;
  bool scaled = false;                // renderScale below 1: the main pass draws offscreen
  Size renderSize{16, 16};
  // One render pixel in output pixels (host viewport over render size): the
  // unit of pixel-sized measures in programs drawn at the render size, so
  // their lines keep their thickness against the frame at any scale.
  float renderPixelX = 1.0f;
  float renderPixelY = 1.0f;
  bool bigOutput = false;             // inertia low-passed once per frame on the field grid
  int rows = 16;                      // field grid rows (480 columns)
  float texelX = kFieldTexelX;        // one field texel in uv
  float texelY = 1.0f / 16.0f;
  float texelAspect = 1.0f;           // a field texel's height over its width on the picture
  float maxUVx = 1.0f;                // share of the allocated input texture holding the picture
  float maxUVy = 1.0f;

  // This frame's textures (0 = none). currentInput is the stabilised input
  // when that pass runs this frame, else the host's input; every pass after
  // input stabilisation reads it.
  GLuint currentInput = 0;
  GLuint maskField = 0;     // newest stabilised mask field
  GLuint motionField = 0;   // newest motion field; 0 without framework motion
  GLuint physField = 0;     // newest physics displacement (physTex)
  GLuint revealField = 0;   // newest reveal trail; 0 when none exists
  GLuint inertiaField = 0;  // low-passed displacement on big outputs, else 0
  // This frame's restart state (one texel, see temporal_restart.glsl),
  // written before any pass that carries state from frame to frame reads
  // it; 0 = none, which restarts nothing.
  GLuint restartState = 0;

  // Clocks.
  double hostTime = 0.0;              // seconds, from the host
  float frameStep = 1.0f / 60.0f;     // this frame's clamped step (physics, debris)
  float previousStep = 1.0f / 60.0f;  // the previous frame's (stabilisation, motion, smoothing factors)
  ffgl::DefaultUniformValues kit;     // plugin clock, bpm, bar phase, the kit's resolution
  float beatClock = 0.0f;             // bar counter + bar phase

  // What setup() decided, and the frame's parameter values.
  bool frameworkMotion = false;
  bool genericInertia = false;
  FrameParams params = DefaultFrameParams();
  // The instance's whole parameter table (for per-program parameter
  // uniforms) and the full-screen quad every pass draws.
  const ffgl::ParamTable* paramTable = nullptr;
  const ffgl::ScreenQuad* quad = nullptr;
};

}  // namespace fx
