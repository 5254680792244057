/*
 * Implements the platform services for systems other than Windows. The current GL context is found
 * by looking up the EGL and GLX query functions in whatever is already loaded; their addresses are
 * cached in function-local statics on first use. Debug text goes to standard error, and
 * $HOME/Documents stands in for the Documents folder. KyvFXFolders builds its list from
 * DocumentsFolder and Environment, so it sees the environment as it is on each call.
 */
#include "platform/Platform.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {
namespace {

using GetContextFn = void* (*)();

// Looked up at run time so the plugin needs neither libEGL nor libGLX at link
// time: a host may run either, and the one it uses is already loaded.
GetContextFn Resolve(const char* symbol) {
  // RTLD_DEFAULT searches the objects already loaded into the process; a symbol no loaded library
  // provides gives null, and that function is then skipped.
  return reinterpret_cast<GetContextFn>(dlsym(RTLD_DEFAULT, symbol));
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

}  // namespace

GLContextHandle CurrentGLContext() {
  static const GetContextFn egl = Resolve("eglGetCurrentContext");
  static const GetContextFn glx = Resolve("glXGetCurrentContext");
  // EGL is asked first; when EGL is loaded but has no current context, the GLX answer is used
  // instead.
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

std::vector<std::string> KyvFXFolders() {
  std::vector<std::string> folders;
  const std::string documents = DocumentsFolder();
  // With HOME=/home/u this adds "/home/u/Documents/KyvFX/"; a missing or relative HOME adds
  // nothing.
  if (IsAbsolute(documents)) folders.push_back(documents + "/KyvFX/");
  for (const char* name : {"OneDrive", "USERPROFILE", "PUBLIC"}) {
    const std::optional<std::string> value = Environment(name);
    if (value && IsAbsolute(*value)) folders.push_back(*value + "/Documents/KyvFX/");
  }
  return folders;
}

std::FILE* OpenForAppend(const std::string& path) {
  if (path.empty()) return nullptr;
  return std::fopen(path.c_str(), "ab");
}

bool LocalTimeNow(std::tm& out) {
  const std::time_t now = std::time(nullptr);
  // std::time gives -1 when the time is unavailable, and localtime_r gives null when it cannot
  // convert.
  return now != static_cast<std::time_t>(-1) && localtime_r(&now, &out) != nullptr;
}

}  // namespace platform
