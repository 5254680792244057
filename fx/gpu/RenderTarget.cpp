/*
 * Creates and frees a texture-backed framebuffer, clears it, and builds one framebuffer writing
 * two targets. Attachment and completeness checks run inside a ScopedFramebufferBinding, so the
 * caller's draw and read bindings come back; Clear skips that restore inside a frame.
 */
#include "fx/gpu/RenderTarget.h"

#include "fx/gpu/Bindings.h"

namespace fx {

bool RenderTarget::Create(GLuint width, GLuint height, GLenum internalFormat) {
  // A still-valid target is returned untouched, before any field is overwritten.
  if (framebuffer_) return false;
  width_ = width;
  height_ = height;
  internalFormat_ = internalFormat;
  framebuffer_ = ffgl::Framebuffer::Generate();
  texture_ = ffgl::Texture::Generate();
  // Zero sizes are rejected only after generation, so Release frees whatever was made and zeroes
  // width and height.
  if (!framebuffer_ || !texture_ || width == 0 || height == 0) {
    Release();
    return false;
  }
  glBindTexture(GL_TEXTURE_2D, texture_.Name());
  // GL_RGBA8 uploads as bytes and any other format as floats; no data is given, so the contents
  // stay undefined.
  const GLenum type = internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT;
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), static_cast<GLsizei>(width),
               static_cast<GLsizei>(height), 0, GL_RGBA, type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Only level 0 exists, so linear minification is complete without mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Records that the active unit's 2D binding was just set to 0.
  NoteActiveUnitEmptied();

  GLenum status = GL_FRAMEBUFFER_UNSUPPORTED;
  {
    ScopedFramebufferBinding binding(framebuffer_.Name());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_.Name(), 0);
    status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  }
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Release();
    return false;
  }
  return true;
}

void RenderTarget::Drop() {
  framebuffer_.Drop();
  texture_.Drop();
  width_ = height_ = 0;
  internalFormat_ = 0;
}

void RenderTarget::Release() {
  width_ = 0;
  height_ = 0;
  framebuffer_.Release();
  texture_.Release();
}

// glClearBufferfv takes its own colour, so the host's clear colour is never
// touched; a clear covers the whole attachment whatever the viewport.
void RenderTarget::Clear() const {
  if (!framebuffer_) return;
  static constexpr GLfloat kTransparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // Inside a frame, the binding stays on this target; outside one, the scope puts the caller's
  // framebuffers back.
  if (InFrame()) {
    BindFramebuffer(framebuffer_.Name());
    glClearBufferfv(GL_COLOR, 0, kTransparent);
    return;
  }
  ScopedFramebufferBinding binding(framebuffer_.Name());
  glClearBufferfv(GL_COLOR, 0, kTransparent);
}

ffgl::Framebuffer TwoTargetFramebuffer(const RenderTarget& first, const RenderTarget& second) {
  ffgl::Framebuffer framebuffer = ffgl::Framebuffer::Generate();
  if (!framebuffer) return framebuffer;
  GLenum status = GL_FRAMEBUFFER_UNSUPPORTED;
  {
    ScopedFramebufferBinding binding(framebuffer.Name());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, first.Texture(), 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, second.Texture(), 0);
    const GLenum buffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, buffers);  // framebuffer state, kept with it
    status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  }
  // An incomplete framebuffer is released, so the caller gets a null one, just as when generation
  // fails.
  if (status != GL_FRAMEBUFFER_COMPLETE) framebuffer.Release();
  return framebuffer;
}

ScopedFramebufferBinding::ScopedFramebufferBinding(GLuint framebuffer) {
  // Both bindings are saved, because binding GL_FRAMEBUFFER replaces draw and read together.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw_);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

ScopedFramebufferBinding::~ScopedFramebufferBinding() {
  // They are restored separately, since the saved draw and read framebuffers may differ.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead_));
}

}  // namespace fx
