// What the effect memory passes read of one frame, handed in explicitly by
// the frame pipeline.
#pragma once

#include "GL.h"
#include "Params.h"
#include "fx/core/FrameGeometry.h"

#include <memory>
#include <vector>

namespace fx {

// The kit's default uniforms, as the main program received them this frame.
struct KitUniformValues {
  float time = 0.0f;
  float deltaTime = 0.0f;
  int frame = 0;
  float bpm = 0.0f;
  float phase = 0.0f;
};

struct MemoryFrame {
  double now = 0.0;                 // host time, seconds
  GLint hostViewport[4] = {0, 0, 0, 0};
  Size renderSize{16, 16};
  float unflooredRenderHeight = 16.0f;  // render height before its floor of 16
  GLuint currentInput = 0;          // stabilised input when that ran, else the host's
  float maxUVx = 1.0f;
  float maxUVy = 1.0f;
  GLuint maskField = 0;
  float fieldTexelX = 0.0f;
  float fieldTexelY = 0.0f;
  GLuint motionField = 0;           // 0 when the motion field does not run
  GLuint physField = 0;
  float beatClock = 0.0f;
  const float* delay = nullptr;     // the effect's "Delay" value, when it has one
  KitUniformValues kit;
  // The effect's parameters; the variant programs receive them as uniforms.
  const std::vector<std::shared_ptr<ffglqs::Param>>* params = nullptr;

  int ViewportWidth() const { return hostViewport[2]; }
  int ViewportHeight() const { return hostViewport[3]; }
  void RestoreViewport() const { glViewport(hostViewport[0], hostViewport[1], hostViewport[2], hostViewport[3]); }
};

}  // namespace fx
