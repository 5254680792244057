// The reveal field: motion at the stabilisation size, read by the main
// program's motion reveal (r = fading trail, g = raw motion of this frame).
// Two passes: each texel's change is tested once into an 8-bit target,
// then the history pass counts the changes over each 3 x 3 neighbourhood
// and carries the trail on. Its programs are compiled only once a frame
// needs the reveal.
#pragma once

#include "ffgl/ScreenQuad.h"
#include "fx/gpu/PassProgram.h"
#include "fx/gpu/PingPong.h"
#include "fx/gpu/RenderTarget.h"

namespace fx {

// What one run reads. The stabilised textures have the pair's size.
struct RevealInputs {
  GLuint newestStabilised = 0;    // this frame's stabilised input
  GLuint previousStabilised = 0;  // the previous frame's
  GLuint width = 0, height = 0;   // the stabilisation size
  float motionSens = 0.6f;        // 0..1; higher counts smaller changes
  float decay = 0.92f;            // per-frame trail factor (DecayFactor)
  int stabilisedInputWarmCounter = 0;
  GLuint restartState = 0;        // the frame's (FrameContext::restartState)
};

class RevealHistory {
 public:
  // Compiles the programs on first need (a failure blocks retries until
  // ReleaseGL) and makes the pair and the change target when missing or of
  // another size. False: skip the reveal this frame.
  bool Prepare(GLuint width, GLuint height);
  // The stabilised input pair was re-made: its history no longer matches.
  void DropTargets();
  // The reveal became active again after frames without it.
  void Restart() { warmUp_.Restart(); }

  // This frame's and the previous frame's stabilised input against the
  // newest trail → other member; flips, steps the warm-up. Motion counts
  // only once both this pass and the stabilised input are warm. Does
  // nothing without targets or programs, or for a zero size.
  void Run(const RevealInputs& in, const ffgl::ScreenQuad& quad);

  // 0 when the pair does not exist.
  GLuint NewestTexture() const;
  // The member Run() writes (the newest after it); 0 when the pair does not exist.
  GLuint NextTexture() const;
  void ReleaseGL();

  int WarmCounter() const { return warmUp_.Counter(); }
  bool CompileFailed() const { return compileFailed_; }

 private:
  bool EnsureProgram();
  bool EnsureTargets(GLuint width, GLuint height);

  PassProgram changeProgram_;
  PassProgram program_;
  bool compileFailed_ = false;
  RenderTarget change_;
  PingPongPair pair_;
  WarmUp warmUp_;
};

}  // namespace fx
