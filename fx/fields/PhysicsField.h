// The physics field on the field grid: body velocity and the displacement of
// a damped spring the body's acceleration drives (physTex), the spring's
// velocity and the previous frame's signal (physVTex), and for big outputs
// the displacement low-passed once per frame (the inertia field).
#pragma once

#include "ScreenQuad.h"
#include "ShaderProgram.h"
#include "fx/gpu/PingPong.h"
#include "fx/gpu/RenderTarget.h"
#include "fx/gpu/FrameContext.h"

namespace fx {

class PhysicsField {
 public:
  bool CompilePhysics();
  bool CompileInertia();
  // Both pairs made and cleared, the inertia field made when asked for, the
  // warm-up restarted. On failure nothing is left allocated.
  bool MakeTargets(int rows, bool withInertiaField);
  void ReleaseTargets();
  void ReleaseGL();
  bool HasTargets() const;
  bool HasInertiaField() const { return inertiaField_.IsValid(); }

  // Stage 0 into the other physVTex, stage 1 into the other physTex, both
  // from the same newest members; then one flip and one warm-up step.
  void Run(const FrameContext& frame, GLuint stabilisedMask, float frameStep, float inertia,
           const ffgl::ScreenQuad& quad);
  // Nine-tap low-pass of the newest displacement into the inertia field;
  // aspYX = host viewport height / max(width, 1).
  void RunInertia(const FrameContext& frame, float aspYX, const ffgl::ScreenQuad& quad);

  GLuint PhysTexture() const { return phys_[newest_].Texture(); }
  // Whether Run() draws, and the displacement it writes (newest after it).
  bool CanRun() const { return HasTargets() && physicsProgram_.IsReady(); }
  GLuint NextPhysTexture() const { return phys_[1 - newest_].Texture(); }
  GLuint InertiaTexture() const { return inertiaField_.IsValid() ? inertiaField_.Texture() : 0; }
  int WarmCounter() const { return warmUp_.Counter(); }

 private:
  void DrawStage(const RenderTarget& target, float stage, const FrameContext& frame, GLuint stabilisedMask,
                 float frameStep, float inertia, const ffgl::ScreenQuad& quad);

  ffgl::ShaderProgram physicsProgram_;
  ffgl::ShaderProgram inertiaProgram_;
  struct {
    GLint fieldTexel = -1, dt = -1, warm = -1, inertia = -1, stage = -1;
  } at_;
  GLint aspYXAt_ = -1;
  // Both pairs move together: a reader of one always finds its partner
  // written in the same frame at the same index.
  RenderTarget phys_[2];
  RenderTarget spring_[2];
  int newest_ = 0;
  RenderTarget inertiaField_;
  WarmUp warmUp_;
};

}  // namespace fx
