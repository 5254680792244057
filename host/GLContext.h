// A headless OpenGL 4.1 core context through EGL (surfaceless platform on
// Mesa: llvmpipe without a GPU, the real driver where there is one). Tests
// and the render command draw into framebuffer objects of their own. A
// window's context can be borrowed instead, so that a live host drives
// plugins with the same code (Linux only).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ffglhost {

class GLContext {
 public:
  // Creates and makes current a 4.1 core context; throws std::runtime_error
  // with a one-line reason when none can be made.
  GLContext();
  // A context made and owned elsewhere (a window's): made current through
  // `makeCurrent` (which throws std::runtime_error when it cannot), never
  // destroyed or released here.
  struct Borrowed {
    const void* handle = nullptr;
    std::function<void()> makeCurrent;
  };
  explicit GLContext(Borrowed borrowed);
  ~GLContext();
  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  void MakeCurrent() const;
  static void ReleaseCurrent();
  // The native context handle (what eglGetCurrentContext returns while current;
  // the HGLRC in the Windows test host, which implements this class with WGL).
  const void* Handle() const;
  std::string Renderer() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ffglhost
