#include "Platform.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

using GetContextFn = void* (*)();

// Looked up at run time so the plugin needs neither libEGL nor libGLX at link
// time: a host may run either, and the one it uses is already loaded.
GetContextFn Resolve(const char* symbol) {
  return reinterpret_cast<GetContextFn>(dlsym(RTLD_DEFAULT, symbol));
}

}  // namespace

GLContextHandle CurrentGLContext() {
  static const GetContextFn egl = Resolve("eglGetCurrentContext");
  static const GetContextFn glx = Resolve("glXGetCurrentContext");
  if (egl)
    if (void* context = egl()) return context;
  if (glx)
    if (void* context = glx()) return context;
  return nullptr;
}

void DebugOutput(const char* text) {
  if (!text) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

std::optional<std::string> Environment(const char* name) {
  if (!name) return std::nullopt;
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string DocumentsFolder() {
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return {};
  return std::string(home) + "/Documents";
}

bool PathExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

}  // namespace platform
