// One 2D colour texture (linear filtering, clamp to edge) attached to one
// framebuffer object. A target is valid exactly when it has a framebuffer.
// Its GL objects are owners (ffgl/GLObject.h): Release() and the destructor
// delete them only while the context that made them is current, and in any
// other context, or with none, drop the names without a GL call.
#pragma once

#include "ffgl/GL.h"
#include "ffgl/GLObject.h"

namespace fx {

class RenderTarget {
 public:
  RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Fails, changing nothing, while the target still has a framebuffer:
  // callers release before re-creating. Contents after creation are undefined.
  bool Create(GLuint width, GLuint height, GLenum internalFormat);
  void Release();
  // Forgets the GL names without any GL call (for when no GL may be called
  // at all, such as at library unload); the target is then empty.
  void Drop();
  // Clears to transparent black. Outside a frame the framebuffer bindings
  // are restored; the viewport and clear colour are never changed.
  void Clear() const;

  GLuint Width() const { return width_; }
  GLuint Height() const { return height_; }
  GLenum InternalFormat() const { return internalFormat_; }
  GLuint Framebuffer() const { return framebuffer_.Name(); }
  GLuint Texture() const { return texture_.Name(); }
  bool IsValid() const { return framebuffer_.Name() != 0; }

 private:
  GLuint width_ = 0;
  GLuint height_ = 0;
  GLenum internalFormat_ = 0;
  ffgl::Framebuffer framebuffer_;
  ffgl::Texture texture_;
};

// A framebuffer writing `first` at colour 0 and `second` at colour 1 (both
// the same size), so that one draw fills both; null when it cannot be made
// complete. The targets must outlive it.
ffgl::Framebuffer TwoTargetFramebuffer(const RenderTarget& first, const RenderTarget& second);

// Binds a framebuffer for a scope and puts back the draw and read
// framebuffers that were bound before, so every pass ends on the host's.
class ScopedFramebufferBinding {
 public:
  explicit ScopedFramebufferBinding(GLuint framebuffer);
  ~ScopedFramebufferBinding();
  ScopedFramebufferBinding(const ScopedFramebufferBinding&) = delete;
  ScopedFramebufferBinding& operator=(const ScopedFramebufferBinding&) = delete;

 private:
  GLint previousDraw_ = 0;
  GLint previousRead_ = 0;
};

}  // namespace fx
