// Move-only owners of GL object names, one idiom for the plugin and the
// host. An owner remembers the context that was current when it took the
// name. Release() (and the destructor) delete the object only while that
// context is current: in any other context, or with none, the same number
// may name someone else's object, so the name is dropped without a GL call.
// Leaking one object is far better than deleting a stranger's.
//
// An empty owner (the default) makes no GL call ever, so owners may live in
// objects that outlive their context.
#pragma once

#include "ffgl/GL.h"
#include "platform/Platform.h"

#include <utility>

namespace ffgl {

template <typename Kind>
class GLObject {
 public:
  GLObject() = default;
  ~GLObject() { Release(); }
  GLObject(GLObject&& other) noexcept
      : name_(std::exchange(other.name_, 0)), context_(std::exchange(other.context_, nullptr)) {}
  GLObject& operator=(GLObject&& other) noexcept {
    if (this != &other) {
      Release();
      name_ = std::exchange(other.name_, 0);
      context_ = std::exchange(other.context_, nullptr);
    }
    return *this;
  }
  GLObject(const GLObject&) = delete;
  GLObject& operator=(const GLObject&) = delete;

  // A new object in the current context; empty when GL gives no name.
  static GLObject Generate() {
    GLuint name = 0;
    Kind::Generate(&name);
    return Wrap(name);
  }
  // Takes ownership of a name made in the current context.
  static GLObject Wrap(GLuint name) {
    GLObject object;
    if (name != 0) {
      object.name_ = name;
      object.context_ = platform::CurrentGLContext();
    }
    return object;
  }

  GLuint Name() const { return name_; }
  explicit operator bool() const { return name_ != 0; }

  void Release() {
    if (name_ != 0 && context_ == platform::CurrentGLContext()) Kind::Delete(name_);
    name_ = 0;
    context_ = nullptr;
  }
  // Gives the name up without deleting it.
  GLuint Drop() {
    context_ = nullptr;
    return std::exchange(name_, 0);
  }

 private:
  GLuint name_ = 0;
  platform::GLContextHandle context_ = nullptr;
};

struct TextureKind {
  static void Generate(GLuint* name) { glGenTextures(1, name); }
  static void Delete(GLuint name) { glDeleteTextures(1, &name); }
};
struct FramebufferKind {
  static void Generate(GLuint* name) { glGenFramebuffers(1, name); }
  static void Delete(GLuint name) { glDeleteFramebuffers(1, &name); }
};
struct RenderbufferKind {
  static void Generate(GLuint* name) { glGenRenderbuffers(1, name); }
  static void Delete(GLuint name) { glDeleteRenderbuffers(1, &name); }
};
struct BufferKind {
  static void Generate(GLuint* name) { glGenBuffers(1, name); }
  static void Delete(GLuint name) { glDeleteBuffers(1, &name); }
};
struct VertexArrayKind {
  static void Generate(GLuint* name) { glGenVertexArrays(1, name); }
  static void Delete(GLuint name) { glDeleteVertexArrays(1, &name); }
};
struct QueryKind {
  static void Generate(GLuint* name) { glGenQueries(1, name); }
  static void Delete(GLuint name) { glDeleteQueries(1, &name); }
};

// Made with glCreateProgram / glCreateShader (Wrap the name they return).
struct ProgramKind {
  static void Generate(GLuint* name) { *name = glCreateProgram(); }
  static void Delete(GLuint name) { glDeleteProgram(name); }
};
struct ShaderKind {
  static void Delete(GLuint name) { glDeleteShader(name); }
};

using Texture = GLObject<TextureKind>;
using Framebuffer = GLObject<FramebufferKind>;
using Renderbuffer = GLObject<RenderbufferKind>;
using Buffer = GLObject<BufferKind>;
using VertexArray = GLObject<VertexArrayKind>;
using Query = GLObject<QueryKind>;
using Program = GLObject<ProgramKind>;
using Shader = GLObject<ShaderKind>;

}  // namespace ffgl
