// The few operating-system services the plugin uses. Windows builds call the
// real Windows API; other systems get small stand-ins with the same meaning.
#pragma once

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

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

// The folders where diagnostics look for their marker file and write their
// log, in search order, each ending in a path separator: the Documents folder
// + "KyvFX", then %OneDrive%, %USERPROFILE% and %PUBLIC% each + "Documents" +
// "KyvFX" (on other systems $HOME/Documents stands in for the Documents
// folder, with "/" separators). A variable that is missing, empty or not an
// absolute path adds nothing; duplicates stay. Nothing is created; the list
// may be empty.
std::vector<std::string> KyvFXFolders();

// Opens a file for appending in binary mode, creating the file but never a
// folder; null when it cannot be opened. Paths are UTF-8, or the system's
// ANSI code page where they are not valid UTF-8 (Windows).
std::FILE* OpenForAppend(const std::string& path);

// The local calendar time now; false when the system cannot tell.
bool LocalTimeNow(std::tm& out);

}  // namespace platform
