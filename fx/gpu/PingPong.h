// Temporal passes keep two targets: the newest result and the one written
// next. A warm-up counter keeps the first two runs after a (re)start of the
// pass from reading stale history. Restarts of the whole frame (set-up, a
// cut in the picture) reach a pass's shader through the frame's restart
// state instead (FrameContext::restartState, read with
// temporal_restart.glsl); the pass is warm once both are.
#pragma once

#include "fx/gpu/RenderTarget.h"

namespace fx {

class PingPongPair {
 public:
  // Releases both, makes both and clears them to transparent black, so stale
  // memory can never reach a picture. On failure both are released.
  bool Make(GLuint width, GLuint height, GLenum internalFormat);
  void Release();

  RenderTarget& Newest() { return members_[newest_]; }
  RenderTarget& Other() { return members_[1 - newest_]; }
  const RenderTarget& Other() const { return members_[1 - newest_]; }
  const RenderTarget& Newest() const { return members_[newest_]; }
  const RenderTarget& First() const { return members_[0]; }
  void Flip() { newest_ = 1 - newest_; }

 private:
  RenderTarget members_[2];
  int newest_ = 0;
};

class WarmUp {
 public:
  void Restart() { counter_ = 2; }
  // 1 once the pass has run twice since the last restart, else 0.
  float Warm() const { return counter_ <= 0 ? 1.0f : 0.0f; }
  void Step() {
    if (counter_ > 0) --counter_;
  }
  int Counter() const { return counter_; }

 private:
  int counter_ = 2;
};

}  // namespace fx
