#include "platform/Platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <ctime>
#include <vector>

namespace platform {
namespace {

std::string ToUtf8(const wchar_t* text) {
  if (!text || !*text) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size - 1));
  return out;
}

std::wstring Convert(UINT codePage, DWORD flags, const std::string& text) {
  const int size = MultiByteToWideChar(codePage, flags, text.c_str(), -1, nullptr, 0);
  if (size <= 1) return {};
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  if (MultiByteToWideChar(codePage, flags, text.c_str(), -1, out.data(), size) != size) return {};
  out.resize(static_cast<std::size_t>(size - 1));
  return out;
}

// Paths are held as UTF-8; text that is not valid UTF-8 (a path typed or
// stored in the local code page) is taken as the system's ANSI code page.
std::wstring ToWide(const std::string& text) {
  if (text.empty()) return {};
  std::wstring wide = Convert(CP_UTF8, MB_ERR_INVALID_CHARS, text);
  if (wide.empty()) wide = Convert(CP_ACP, 0, text);
  return wide;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "C:\..." or "C:/...", or a network path "\\server\...".
bool IsAbsolute(const std::string& path) {
  if (path.size() >= 3 && IsDriveLetter(path[0]) &&
      path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
    return true;
  return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
}

}  // namespace

GLContextHandle CurrentGLContext() { return wglGetCurrentContext(); }

void DebugOutput(const char* text) {
  if (text) OutputDebugStringA(text);
}

std::optional<std::string> Environment(const char* name) {
  if (!name) return std::nullopt;
  const std::wstring wideName = ToWide(name);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::vector<wchar_t> buffer(size);
  GetEnvironmentVariableW(wideName.c_str(), buffer.data(), size);
  return ToUtf8(buffer.data());
}

std::string DocumentsFolder() {
  // shell32 is loaded from the system folder only, never from the host's
  // working directory, so a stray DLL there cannot be picked up.
  HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!shell) return {};
  using GetFolderPathW = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
  auto getFolder =
      reinterpret_cast<GetFolderPathW>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathW")));
  std::string folder;
  wchar_t path[MAX_PATH] = {};
  constexpr int kPersonalFolder = 0x0005;  // CSIDL_PERSONAL: the Documents folder
  if (getFolder && getFolder(nullptr, kPersonalFolder, nullptr, 0, path) == S_OK) folder = ToUtf8(path);
  FreeLibrary(shell);
  return folder;
}

bool PathExists(const std::string& path) {
  if (path.empty()) return false;
  return GetFileAttributesW(ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> KyvFXFolders() {
  // The shell is asked once per process; the environment on every call.
  static const std::string documents = DocumentsFolder();
  std::vector<std::string> folders;
  if (IsAbsolute(documents)) folders.push_back(documents + "\\KyvFX\\");
  for (const char* name : {"OneDrive", "USERPROFILE", "PUBLIC"}) {
    const std::optional<std::string> value = Environment(name);
    if (value && IsAbsolute(*value)) folders.push_back(*value + "\\Documents\\KyvFX\\");
  }
  return folders;
}

std::FILE* OpenForAppend(const std::string& path) {
  const std::wstring wide = ToWide(path);
  if (wide.empty()) return nullptr;
  return _wfopen(wide.c_str(), L"ab");
}

bool LocalTimeNow(std::tm& out) {
  const std::time_t now = std::time(nullptr);
  return now != static_cast<std::time_t>(-1) && localtime_s(&out, &now) == 0;
}

}  // namespace platform
