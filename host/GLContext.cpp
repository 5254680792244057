/*
 * Creates and owns headless OpenGL 4.1 core contexts through EGL, or wraps a context made
 * elsewhere. Device helpers look up EGL extension entry points at run time. A process-wide device
 * number, set by ChooseDevice, steers every later default constructor to that device's display.
 * Without a choice the first non-software device is used, and without any usable device the Mesa
 * surfaceless platform or the default display. Devices() makes a throwaway context on each device
 * to read its renderer, then restores whichever context was current. A borrowed context is only
 * ever made current through its callback.
 */
#include "host/GLContext.h"

#define EGL_EGLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstring>
#include <optional>
#include <stdexcept>

namespace ffglhost {

// For a borrowed context, display and context stay at their EGL_NO values. Whether
// borrowed.makeCurrent is set is the test every method uses to tell the two kinds apart.
struct GLContext::Impl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  Borrowed borrowed;  // set for a context owned elsewhere
};

namespace {

// Matches whole space-separated tokens only: a hit must start the list or follow a space, and must
// end at a space or the terminator. So "EGL_EXT_device" is not found in "EGL_EXT_device_drm".
// After each partial hit the search restarts one character further on. A null list counts as
// having no extensions.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name))
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
  return false;
}

// Null when EGL does not export the function, so every caller checks the result before calling it.
template <class Function>
Function Entry(const char* name) {
  return reinterpret_cast<Function>(eglGetProcAddress(name));
}

// Queried with EGL_NO_DISPLAY, which returns the client extensions, those available before any
// display exists.
bool ClientHas(const char* extension) {
  return HasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), extension);
}

// The first query passes no array and only learns the count; the second fills the array and may
// report fewer devices, which trims the vector. Empty when the entry point, the extension or any
// device is missing, or when either query fails.
std::vector<EGLDeviceEXT> QueryDevices() {
  const auto query = Entry<PFNEGLQUERYDEVICESEXTPROC>("eglQueryDevicesEXT");
  EGLint count = 0;
  if (!query || !ClientHas("EGL_EXT_device_enumeration") || !query(0, nullptr, &count) || count <= 0) return {};
  std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
  if (!query(count, devices.data(), &count)) return {};
  devices.resize(static_cast<std::size_t>(count));
  return devices;
}

// Null when the entry point is missing; HasExtension treats that as an empty extension list.
const char* DeviceString(EGLDeviceEXT device, EGLint name) {
  const auto query = Entry<PFNEGLQUERYDEVICESTRINGEXTPROC>("eglQueryDeviceStringEXT");
  return query ? query(device, name) : nullptr;
}

bool IsSoftware(EGLDeviceEXT device) {
  return HasExtension(DeviceString(device, EGL_EXTENSIONS), "EGL_MESA_device_software");
}

// The device chosen for the process: its number in EGL's list.
std::optional<int> chosenDevice;

// The chosen device, else the first hardware one EGL lists.
std::optional<int> DeviceToUse(const std::vector<EGLDeviceEXT>& devices) {
  // An explicit choice wins without the list being inspected.
  if (chosenDevice) return chosenDevice;
  for (std::size_t i = 0; i < devices.size(); ++i)
    if (!IsSoftware(devices[i])) return static_cast<int>(i);
  return std::nullopt;
}

// Given a device number, opens that device's display, or EGL_NO_DISPLAY when the number lies past
// the current list; CreateContext turns that into an error. Otherwise Mesa surfaceless is
// preferred, then the default display.
EGLDisplay OpenDisplay(std::optional<int> device) {
  const auto getPlatformDisplay = Entry<PFNEGLGETPLATFORMDISPLAYEXTPROC>("eglGetPlatformDisplayEXT");
  if (device && getPlatformDisplay) {
    const std::vector<EGLDeviceEXT> devices = QueryDevices();
    if (*device >= static_cast<int>(devices.size())) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[static_cast<std::size_t>(*device)], nullptr);
  }
  if (getPlatformDisplay && ClientHas("EGL_MESA_platform_surfaceless"))
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// A 4.1 core context on `display`, initialised here; throws std::runtime_error.
EGLContext CreateContext(EGLDisplay display) {
  if (display == EGL_NO_DISPLAY) throw std::runtime_error("no EGL display available");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) throw std::runtime_error("EGL could not be initialised");
  if (!eglBindAPI(EGL_OPENGL_API)) throw std::runtime_error("EGL has no desktop OpenGL");

  // A surface type of 0 requires no surface kind, since the context only ever draws into
  // framebuffer objects.
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // The result is not checked: a failure leaves count at 0, and the context is then requested
  // without a config.
  eglChooseConfig(display, configAttributes, &config, 1, &count);
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 1,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  // EGL_KHR_no_config_context lets a surfaceless display work without a config.
  const EGLContext context =
      eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) throw std::runtime_error("no OpenGL 4.1 core context available");
  return context;
}

// GL_RENDERER of a context made on the device, which is current only
// meanwhile; or why none could be made.
std::string RendererOn(EGLDeviceEXT device) {
  // Opens this device's own display directly, whatever device the process has chosen.
  const EGLDisplay display =
      Entry<PFNEGLGETPLATFORMDISPLAYEXTPROC>("eglGetPlatformDisplayEXT")(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
  try {
    const EGLContext context = CreateContext(display);
    // Saved so that listing devices while a host's context is current leaves that context current
    // afterwards.
    const EGLDisplay previousDisplay = eglGetCurrentDisplay();
    const EGLContext previous = eglGetCurrentContext();
    std::string renderer = "(cannot make its context current)";
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
      const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      renderer = name ? name : "?";
    }
    // Released before being destroyed, then the earlier context (if any) is made current again.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (previous != EGL_NO_CONTEXT) eglMakeCurrent(previousDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, previous);
    eglDestroyContext(display, context);
    return renderer;
  } catch (const std::runtime_error& error) {
    // The reason is wrapped in parentheses so it reads apart from a renderer name, e.g. "(no EGL
    // display available)".
    return std::string("(") + error.what() + ")";
  }
}

}  // namespace

// Each number is the device's index in EGL's list, the same index ChooseDevice accepts. The file
// is empty when the device lacks EGL_EXT_device_drm or the query returns null.
std::vector<GLDevice> GLContext::Devices() {
  std::vector<GLDevice> list;
  const std::vector<EGLDeviceEXT> devices = QueryDevices();
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const char* file = HasExtension(DeviceString(devices[i], EGL_EXTENSIONS), "EGL_EXT_device_drm")
                           ? DeviceString(devices[i], EGL_DRM_DEVICE_FILE_EXT)
                           : nullptr;
    list.push_back({static_cast<int>(i), RendererOn(devices[i]), file ? file : "", IsSoftware(devices[i])});
  }
  return list;
}

// The reset comes first, so "" restores the default, and a choice that throws also leaves the
// default in place. A number is matched against each index's decimal text, so "01" matches
// nothing. "software" takes the first software device.
void GLContext::ChooseDevice(const std::string& choice) {
  chosenDevice.reset();
  if (choice.empty()) return;
  const std::vector<EGLDeviceEXT> devices = QueryDevices();
  for (std::size_t i = 0; i < devices.size(); ++i)
    if (choice == std::to_string(i) || (choice == "software" && IsSoftware(devices[i]))) {
      chosenDevice = static_cast<int>(i);
      return;
    }
  std::string names;
  for (std::size_t i = 0; i < devices.size(); ++i)
    names += (names.empty() ? "" : ", ") + std::to_string(i) + (IsSoftware(devices[i]) ? " (software)" : "");
  throw std::runtime_error("--device " + choice + ": there is no such EGL device (" +
                           (devices.empty() ? std::string("EGL lists none here") : "there are " + names) +
                           "; see --device list)");
}

GLContext::GLContext() : impl_(std::make_unique<Impl>()) {
  // The device is looked up at each construction, so ChooseDevice affects only contexts made after
  // it.
  impl_->display = OpenDisplay(DeviceToUse(QueryDevices()));
  impl_->context = CreateContext(impl_->display);
  MakeCurrent();
}

GLContext::GLContext(Borrowed borrowed) : impl_(std::make_unique<Impl>()) {
  // Checked before storing, because an empty makeCurrent is exactly what marks a context as owned.
  if (!borrowed.makeCurrent) throw std::runtime_error("a borrowed OpenGL context needs a way to make it current");
  impl_->borrowed = std::move(borrowed);
  MakeCurrent();
}

GLContext::~GLContext() {
  if (impl_->borrowed.makeCurrent) return;
  // Releases only when this context is current on the calling thread, so another current context
  // is left alone.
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
  // Releases whatever context is current on this thread, whichever object made it; does nothing
  // when none is current.
  EGLDisplay display = eglGetCurrentDisplay();
  if (display != EGL_NO_DISPLAY) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

const void* GLContext::Handle() const {
  // The borrowed handle exactly as given, otherwise the EGLContext itself.
  return impl_->borrowed.makeCurrent ? impl_->borrowed.handle : impl_->context;
}

}  // namespace ffglhost
