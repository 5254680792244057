/*
 * Puts the operating system's library loader behind three functions, with Windows and POSIX
 * versions chosen at compile time. Loading failures give a one-line reason through the error
 * argument instead of an exception.
 */
#include "host/SharedLibrary.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace ffglhost {

#ifdef _WIN32

namespace {

std::wstring Wide(const std::string& text) {
  // With length -1 the terminator is counted, so a size of 1 or less means empty text or a failed
  // conversion, and an empty wide string is returned.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (size <= 1) return {};
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
  // Drops the counted terminator so the wstring holds only the text.
  out.resize(static_cast<std::size_t>(size - 1));
  return out;
}

std::string LastErrorText() {
  // Read first, before any other call could overwrite it.
  const DWORD code = GetLastError();
  char buffer[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      buffer, sizeof buffer, nullptr);
  std::string text(buffer, length);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  // With no system text the reason is just "error", plus the code, e.g. "error (126)".
  return (text.empty() ? std::string("error") : text) + " (" + std::to_string(code) + ")";
}

}  // namespace

void* OpenSharedLibrary(const std::string& path, std::string& error) {
  // The library's own folder is searched for its dependencies, as hosts do.
  HMODULE module = LoadLibraryExW(Wide(path).c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (!module) error = LastErrorText();
  return reinterpret_cast<void*>(module);
}

void* FindSharedSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseSharedLibrary(void* library) {
  if (library) FreeLibrary(static_cast<HMODULE>(library));
}

#else

void* OpenSharedLibrary(const std::string& path, std::string& error) {
  // Clears any earlier error, so the dlerror after a failed dlopen reports this call.
  dlerror();
  // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here and not later
  // in a call; RTLD_LOCAL keeps the plugin's symbols away from libraries loaded later.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = reason ? reason : "unknown reason";
  }
  return handle;
}

void* FindSharedSymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseSharedLibrary(void* library) {
  if (library) dlclose(library);
}

#endif

}  // namespace ffglhost
