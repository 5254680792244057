// The Windows host's GL context: a hidden window whose device context carries
// an OpenGL 4.1 core context made with wglCreateContextAttribsARB, with debug
// output on. Same interface as the Linux host's EGL context, so the host's
// frame driving and GL checks run unchanged on Windows.
#include "host/GLContext.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <GL/gl.h>

#include <stdexcept>

namespace ffglhost {
namespace {

// From the WGL_ARB_create_context and WGL_ARB_create_context_profile texts.
constexpr int kContextMajorVersion = 0x2091;
constexpr int kContextMinorVersion = 0x2092;
constexpr int kContextFlags = 0x2094;
constexpr int kContextProfileMask = 0x9126;
constexpr int kContextDebugBit = 0x0001;
constexpr int kContextCoreProfileBit = 0x0001;
using CreateContextAttribs = HGLRC(WINAPI*)(HDC, HGLRC, const int*);

constexpr wchar_t kWindowClass[] = L"KyviWindowsTestHost";

ATOM RegisterWindowClass() {
  static const ATOM atom = [] {
    WNDCLASSW windowClass = {};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassW(&windowClass);
  }();
  return atom;
}

}  // namespace

struct GLContext::Impl {
  HWND window = nullptr;
  HDC dc = nullptr;
  HGLRC context = nullptr;

  ~Impl() {
    if (context) {
      if (wglGetCurrentContext() == context) wglMakeCurrent(nullptr, nullptr);
      wglDeleteContext(context);
    }
    if (dc) ReleaseDC(window, dc);
    if (window) DestroyWindow(window);
  }
};

GLContext::GLContext() : impl_(std::make_unique<Impl>()) {
  if (!RegisterWindowClass()) throw std::runtime_error("the host's window class could not be registered");
  // Never shown: the host draws into framebuffer objects of its own.
  impl_->window = CreateWindowExW(0, kWindowClass, L"Kyvi test host", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!impl_->window) throw std::runtime_error("the host's hidden window could not be made");
  impl_->dc = GetDC(impl_->window);
  PIXELFORMATDESCRIPTOR format = {};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cAlphaBits = 8;
  format.cDepthBits = 24;
  format.cStencilBits = 8;
  const int chosen = ChoosePixelFormat(impl_->dc, &format);
  if (chosen == 0 || !SetPixelFormat(impl_->dc, chosen, &format))
    throw std::runtime_error("no OpenGL pixel format for the host's window");

  // wglCreateContextAttribsARB is only reachable through a current context.
  HGLRC legacy = wglCreateContext(impl_->dc);
  if (!legacy || !wglMakeCurrent(impl_->dc, legacy)) {
    if (legacy) wglDeleteContext(legacy);
    throw std::runtime_error("no OpenGL context on the host's window");
  }
  auto create = reinterpret_cast<CreateContextAttribs>(
      reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
  const int attributes[] = {kContextMajorVersion, 4, kContextMinorVersion, 1, kContextProfileMask,
                            kContextCoreProfileBit, kContextFlags, kContextDebugBit, 0};
  impl_->context = create ? create(impl_->dc, nullptr, attributes) : nullptr;
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(legacy);
  if (!impl_->context) throw std::runtime_error("no OpenGL 4.1 core context available");
  MakeCurrent();
}

GLContext::~GLContext() = default;

void GLContext::MakeCurrent() const {
  if (!wglMakeCurrent(impl_->dc, impl_->context))
    throw std::runtime_error("the OpenGL context could not be made current");
}

void GLContext::ReleaseCurrent() { wglMakeCurrent(nullptr, nullptr); }

const void* GLContext::Handle() const { return impl_->context; }

}  // namespace ffglhost
