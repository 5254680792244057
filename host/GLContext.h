// A headless OpenGL 4.1 core context through EGL: on the EGL device chosen
// for the process, else on a hardware device when EGL lists one, else on
// Mesa's surfaceless platform (llvmpipe without a GPU). Tests
// and the render command draw into framebuffer objects of their own. A
// window's context can be borrowed instead, so that a live host drives
// plugins with the same code (Linux only).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ffglhost {

// One of the machine's EGL devices (EGL_EXT_device_enumeration).
struct GLDevice {
  int number = 0;        // its place in EGL's list, as --device takes it
  std::string renderer;  // GL_RENDERER of a context on it; why none, when none can be made
  std::string file;      // its DRM device file, when it has one
  bool software = false;
};

class GLContext {
 public:
  // The EGL devices, each with a context made on it to learn its renderer.
  // Empty when EGL cannot list devices. Linux only.
  static std::vector<GLDevice> Devices();
  // The device every headless context of this process is made on from now:
  // "software" (the first software device), a number from Devices(), or ""
  // for the default. Throws std::runtime_error naming the devices there are
  // when there is no such device.
  static void ChooseDevice(const std::string& choice);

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
