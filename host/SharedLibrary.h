// Opening a plugin library and finding its entry points, the way the
// operating system's loader does it: dlopen on Linux, LoadLibrary on Windows.
#pragma once

#include <string>

namespace ffglhost {

// Null when the library cannot be loaded; `error` then holds the loader's
// reason (one line).
void* OpenSharedLibrary(const std::string& path, std::string& error);
// Null when the library has no such exported symbol.
void* FindSharedSymbol(void* library, const char* name);
// Unloads (drops this reference to) the library; null is ignored.
void CloseSharedLibrary(void* library);

}  // namespace ffglhost
