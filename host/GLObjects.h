// Owning handles for the few GL objects the host makes. Each must be
// destroyed with its context current (the host's instance objects see to it).
#pragma once

#include "HostGL.h"

#include <utility>

namespace ffglhost {

template <void (*Delete)(GLuint)>
class GLName {
 public:
  GLName() = default;
  explicit GLName(GLuint name) : name_(name) {}
  ~GLName() { Reset(); }
  GLName(GLName&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
  GLName& operator=(GLName&& other) noexcept {
    if (this != &other) {
      Reset();
      name_ = std::exchange(other.name_, 0);
    }
    return *this;
  }
  GLName(const GLName&) = delete;
  GLName& operator=(const GLName&) = delete;

  GLuint Get() const { return name_; }
  void Reset() {
    if (name_ != 0) Delete(name_);
    name_ = 0;
  }

 private:
  GLuint name_ = 0;
};

inline void DeleteTexture(GLuint name) { glDeleteTextures(1, &name); }
inline void DeleteFramebuffer(GLuint name) { glDeleteFramebuffers(1, &name); }

using Texture = GLName<DeleteTexture>;
using Framebuffer = GLName<DeleteFramebuffer>;

inline Texture MakeTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  return Texture(name);
}

inline Framebuffer MakeFramebuffer() {
  GLuint name = 0;
  glGenFramebuffers(1, &name);
  return Framebuffer(name);
}

}  // namespace ffglhost
