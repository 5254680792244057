#include "Platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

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

std::wstring ToWide(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (size <= 1) return {};
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
  out.resize(static_cast<std::size_t>(size - 1));
  return out;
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

}  // namespace platform
