// The exported functions of a plugin library the host has already loaded
// (test probes hand out what they captured this way). Throws
// std::runtime_error naming the library or the function when either is
// missing.
#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace kyvitest {

class LoadedSymbols {
 public:
  explicit LoadedSymbols(const std::string& path) {
    // The host has the library open already; this only finds its symbols.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle_) throw std::runtime_error("probe library not loaded: " + path);
  }
  ~LoadedSymbols() { dlclose(handle_); }
  LoadedSymbols(const LoadedSymbols&) = delete;
  LoadedSymbols& operator=(const LoadedSymbols&) = delete;

  template <typename Function>
  Function Find(const char* name) const {
    void* symbol = dlsym(handle_, name);
    if (!symbol) throw std::runtime_error(std::string("probe function missing: ") + name);
    return reinterpret_cast<Function>(symbol);
  }

 private:
  void* handle_ = nullptr;
};

}  // namespace kyvitest
