// One 2D colour texture (linear filtering, clamp to edge) attached to one
// framebuffer object. A target is valid exactly when it has a framebuffer.
// GL objects are freed by Release(), with the owning context current; the
// destructor makes no GL calls because no context may be current then.
#pragma once

#include "GL.h"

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
  // Clears to transparent black. Outside a frame the framebuffer bindings
  // are restored; the viewport and clear colour are never changed.
  void Clear() const;

  GLuint Width() const { return width_; }
  GLuint Height() const { return height_; }
  GLenum InternalFormat() const { return internalFormat_; }
  GLuint Framebuffer() const { return framebuffer_; }
  GLuint Texture() const { return texture_; }
  bool IsValid() const { return framebuffer_ != 0; }

 private:
  GLuint width_ = 0;
  GLuint height_ = 0;
  GLenum internalFormat_ = 0;
  GLuint framebuffer_ = 0;
  GLuint renderbuffer_ = 0;  // never made here; deleted if some caller attached one
  GLuint texture_ = 0;
};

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
