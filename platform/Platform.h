// The few operating-system services the plugin uses. Windows builds call the
// real Windows API; other systems get small stand-ins with the same meaning.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Identity of the GL context current on this thread (null when none). Only
// compared for equality: GL objects belong to the context that made them.
using GLContextHandle = const void*;
GLContextHandle CurrentGLContext();

// A line for a debugger's output window (OutputDebugStringA on Windows,
// standard error elsewhere).
void DebugOutput(const char* text);

// An environment variable as UTF-8; nullopt when it does not exist.
std::optional<std::string> Environment(const char* name);

// The user's Documents folder as an absolute UTF-8 path; empty when unknown.
std::string DocumentsFolder();

// True when the path names an existing file or folder.
bool PathExists(const std::string& path);

}  // namespace platform
