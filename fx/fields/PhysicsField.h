// The physics field on the field grid: body velocity and the displacement of
// a damped spring the body's acceleration drives (physTex), the spring's
// velocity and the soft mask it was stepped with (physVTex), the signal the
// motion estimate tracks, kept for the next frame, and for big outputs the
// displacement low-passed once per frame (the inertia field).
//
// A frame is seven or eight small passes: the signal and its gradient on the
// field grid, the coarse level (a quarter of the grid each way) of this and
// the previous frame's signal, both of those with their central differences
// in one pass, two coarse motion steps, then one pass on the full grid that
// refines the move into this frame's velocity and acceleration and carries
// the spring state with the body. Up to Inertia 1 that pass also steps the
// spring, writing both members of the pair at once; above, it writes its
// results to full-float intermediates, the body-scale acceleration follows
// on the coarse grid, and a last pass on the full grid steps the spring.
#pragma once

#include "ffgl/ScreenQuad.h"
#include "fx/gpu/PassProgram.h"
#include "fx/gpu/PingPong.h"
#include "fx/gpu/RenderTarget.h"
#include "fx/gpu/FrameContext.h"

namespace fx {

class PhysicsField {
 public:
  // The physics programs (all but the inertia low-pass); false when any
  // fails to build.
  bool CompilePhysics();
  bool CompileInertia();
  // Both pairs made and cleared, the coarse targets and the framebuffers
  // that write a pair at once made, the inertia field made when asked for,
  // the warm-up restarted. On failure nothing is left allocated.
  bool MakeTargets(int rows, bool withInertiaField);
  void ReleaseTargets();
  void ReleaseGL();
  bool HasTargets() const;
  bool HasInertiaField() const { return inertiaField_.IsValid(); }

  // One solve into the other members of both pairs from the newest ones,
  // from the frame's stabilised mask field, step and "Inertia"; then one
  // flip and one warm-up step. Does nothing without targets or programs.
  void Run(const FrameContext& ctx);
  // Nine-tap low-pass of the newest displacement into the inertia field,
  // at the host viewport's aspect.
  void RunInertia(const FrameContext& ctx);

  GLuint PhysTexture() const { return phys_[newest_].Texture(); }
  // Whether Run() draws, and the displacement it writes (newest after it).
  bool CanRun() const;
  GLuint NextPhysTexture() const { return phys_[1 - newest_].Texture(); }
  GLuint InertiaTexture() const { return inertiaField_.IsValid() ? inertiaField_.Texture() : 0; }
  int WarmCounter() const { return warmUp_.Counter(); }

 private:
  bool MakeTwoTargetFramebuffers();
  void Solve(int into, const FrameContext& frame, GLuint stabilisedMask, float frameStep, float inertia,
             const ffgl::ScreenQuad& quad);

  PassProgram physicsProgram_;        // all but the spring's step
  PassProgram physicsSpringProgram_;  // the same with the spring's step, up to Inertia 1
  PassProgram driveProgram_;
  PassProgram springProgram_;
  PassProgram gradientProgram_;
  PassProgram levelProgram_;
  PassProgram levelGradientProgram_;
  PassProgram coarseProgram_;
  PassProgram inertiaProgram_;
  // Both pairs move together: a reader of one always finds its partner
  // written in the same frame at the same index.
  RenderTarget phys_[2];
  RenderTarget spring_[2];
  // physTex at colour 0 and physVTex at colour 1, one per index.
  ffgl::Framebuffer pairFramebuffer_[2];  // owners: dropped, not deleted, outside their context
  ffgl::Framebuffer levelFramebuffer_;    // levelNow_ at colour 0, levelBefore_ at colour 1
  // gradient_ at colour 0 and signal_[i] at colour 1, one per index.
  ffgl::Framebuffer gradientFramebuffer_[2];
  int newest_ = 0;
  // The signal with its gradient, its coarse level, and the coarse move of
  // the two steps.
  RenderTarget gradient_;
  // The signal alone (one full float), written with the gradient at the
  // index the solve writes, so the newest is the previous frame's.
  RenderTarget signal_[2];
  RenderTarget level_;
  // Each signal of the level with its central differences (full floats).
  RenderTarget levelNow_;
  RenderTarget levelBefore_;
  RenderTarget coarse_[2];
  // What the spring's step starts from: velocity and acceleration, the
  // spring state carried with the body (full floats, so that the step gives
  // what one pass would), written by one draw; and the body-scale
  // acceleration on the coarse grid.
  RenderTarget motion_;
  RenderTarget state_;
  ffgl::Framebuffer motionFramebuffer_;  // motion_ at colour 0, state_ at colour 1
  RenderTarget drive_;
  int rows_ = 0;
  RenderTarget inertiaField_;
  WarmUp warmUp_;
};

}  // namespace fx
