#include "host/GLContext.h"

#define EGL_EGLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstring>
#include <stdexcept>

namespace ffglhost {

struct GLContext::Impl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  Borrowed borrowed;  // set for a context owned elsewhere
};

namespace {

bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name))
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
  return false;
}

EGLDisplay OpenDisplay() {
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay && HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

GLContext::GLContext() : impl_(std::make_unique<Impl>()) {
  impl_->display = OpenDisplay();
  if (impl_->display == EGL_NO_DISPLAY) throw std::runtime_error("no EGL display available");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(impl_->display, &major, &minor))
    throw std::runtime_error("EGL could not be initialised");
  if (!eglBindAPI(EGL_OPENGL_API)) throw std::runtime_error("EGL has no desktop OpenGL");

  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  eglChooseConfig(impl_->display, configAttributes, &config, 1, &count);
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 1,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  // EGL_KHR_no_config_context lets a surfaceless display work without a config.
  impl_->context = eglCreateContext(impl_->display, count > 0 ? config : EGL_NO_CONFIG_KHR,
                                    EGL_NO_CONTEXT, contextAttributes);
  if (impl_->context == EGL_NO_CONTEXT) throw std::runtime_error("no OpenGL 4.1 core context available");
  MakeCurrent();
}

GLContext::GLContext(Borrowed borrowed) : impl_(std::make_unique<Impl>()) {
  if (!borrowed.makeCurrent) throw std::runtime_error("a borrowed OpenGL context needs a way to make it current");
  impl_->borrowed = std::move(borrowed);
  MakeCurrent();
}

GLContext::~GLContext() {
  if (impl_->borrowed.makeCurrent) return;
  if (eglGetCurrentContext() == impl_->context)
    eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(impl_->display, impl_->context);
  // The display stays initialised: other contexts of this process may share it.
}

void GLContext::MakeCurrent() const {
  if (impl_->borrowed.makeCurrent) {
    impl_->borrowed.makeCurrent();
    return;
  }
  if (!eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl_->context))
    throw std::runtime_error("the OpenGL context could not be made current");
}

void GLContext::ReleaseCurrent() {
  EGLDisplay display = eglGetCurrentDisplay();
  if (display != EGL_NO_DISPLAY) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

const void* GLContext::Handle() const {
  return impl_->borrowed.makeCurrent ? impl_->borrowed.handle : impl_->context;
}

}  // namespace ffglhost
