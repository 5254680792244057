// The motion field on the field grid: per texel a fading motion history (r),
// this frame's raw motion (g) and the luma the next frame compares with (b).
#pragma once

#include "ScreenQuad.h"
#include "ShaderProgram.h"
#include "fx/gpu/PingPong.h"
#include "fx/gpu/FrameContext.h"

namespace fx {

class MotionField {
 public:
  bool Compile();
  // Makes and clears both members and restarts the warm-up.
  bool MakeTargets(int rows);
  void ReleaseTargets();
  void ReleaseGL();
  bool HasTargets() const;

  // Current input and newest member → other member; flips, steps the warm-up.
  // decay is the per-frame factor (DecayFactor), not the raw parameter.
  void Run(const FrameContext& frame, float motionSens, float decay, const ffgl::ScreenQuad& quad);
  GLuint NewestTexture() const { return pair_.Newest().Texture(); }
  // Whether Run() draws, and the texture it writes (newest after it).
  bool CanRun() const { return HasTargets() && program_.IsReady(); }
  GLuint NextTexture() const { return pair_.Other().Texture(); }

 private:
  ffgl::ShaderProgram program_;
  struct {
    GLint maxUV = -1, fieldTexel = -1, sens = -1, decay = -1, warm = -1;
  } at_;
  PingPongPair pair_;
  WarmUp warmUp_;
};

}  // namespace fx
