// The reveal field: motion at the stabilisation size, read by the main
// program's motion reveal (r = fading trail, g = raw motion of this frame).
// Its program is compiled only once a frame needs the reveal.
#pragma once

#include "ScreenQuad.h"
#include "ShaderProgram.h"
#include "fx/gpu/PingPong.h"

namespace fx {

class RevealHistory {
 public:
  // Compiles the program on first need (a failure blocks retries until
  // ReleaseGL) and makes the pair when it is missing or of another size.
  // False: skip the reveal this frame.
  bool Prepare(GLuint width, GLuint height);
  // The stabilised input pair was re-made: its history no longer matches.
  void DropTargets();
  // The reveal became active again after frames without it.
  void Restart() { warmUp_.Restart(); }

  // This frame's and the previous frame's stabilised input against the
  // newest trail → other member; flips, steps the warm-up. decay is the
  // per-frame factor (DecayFactor). Motion counts only once both this pass
  // and the stabilised input are warm.
  void Run(GLuint newestStabilised, GLuint previousStabilised, GLuint width, GLuint height,
           float motionSens, float decay, int stabilisedInputWarmCounter, const ffgl::ScreenQuad& quad);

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

  ffgl::ShaderProgram program_;
  bool compileFailed_ = false;
  struct {
    GLint texel = -1, thr = -1, decay = -1, warm = -1;
  } at_;
  PingPongPair pair_;
  WarmUp warmUp_;
};

}  // namespace fx
