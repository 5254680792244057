// A plugin library opened the way a host opens it: dlopen, then every call
// through plugMain with raw codes and records.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>
#include <string>

class RawPlugin {
 public:
  explicit RawPlugin(const std::string& path) {
    // RTLD_NOW resolves every symbol at load time, so a library with an unresolved symbol fails
    // here and not on some later call. RTLD_LOCAL keeps its symbols out of the global namespace.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(dlerror());
    plugMain_ = reinterpret_cast<PlugMain>(dlsym(handle_, "plugMain"));
    // SetLogCallback is optional: its address is only recorded for HasSetLogCallback and is never
    // called.
    setLog_ = dlsym(handle_, "SetLogCallback");
    if (!plugMain_) throw std::runtime_error("no plugMain");
  }
  ~RawPlugin() {
    if (handle_) dlclose(handle_);
  }
  // Copying is deleted because two copies would each dlclose the same handle in their destructors.
  RawPlugin(const RawPlugin&) = delete;
  RawPlugin& operator=(const RawPlugin&) = delete;

  bool HasSetLogCallback() const { return setLog_ != nullptr; }

  FFMixed Call(FFUInt32 code, FFUInt32 value, void* instance = nullptr) const {
    FFMixed input;
    // Setting the pointer member to null first leaves the rest of the union zero once only the
    // 32-bit UIntValue is written over it.
    input.PointerValue = nullptr;
    input.UIntValue = value;
    return plugMain_(code, input, instance);
  }
  FFMixed Call(FFUInt32 code, const void* pointer, void* instance = nullptr) const {
    FFMixed input;
    input.PointerValue = const_cast<void*>(pointer);
    return plugMain_(code, input, instance);
  }
  FFUInt32 Uint(FFUInt32 code, FFUInt32 value, void* instance = nullptr) const {
    return Call(code, value, instance).UIntValue;
  }
  FFUInt32 Uint(FFUInt32 code, const void* pointer, void* instance = nullptr) const {
    return Call(code, pointer, instance).UIntValue;
  }
  float Float(FFUInt32 code, FFUInt32 value, void* instance = nullptr) const {
    // The float comes back as raw bits in UIntValue; memcpy reinterprets them without changing
    // them.
    const FFUInt32 bits = Uint(code, value, instance);
    float out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
  }
  const char* Text(FFUInt32 code, FFUInt32 value, void* instance = nullptr) const {
    return static_cast<const char*>(Call(code, value, instance).PointerValue);
  }
  std::string DisplayName(FFUInt32 index, void* instance = nullptr) const {
    // The buffer is zeroed and the limit is one less than its size, so the text stays terminated
    // even when the plugin copies the full limit.
    char buffer[64] = {};
    GetStringStruct request{index, buffer, sizeof buffer - 1};
    // Returning "<fail>" lets a test compare the result as text instead of checking a separate
    // status.
    if (Uint(ffcode::GET_PARAM_DISPLAY_NAME, &request, instance) != FF_SUCCESS) return "<fail>";
    return buffer;
  }
  FFUInt32 SetParameter(void* instance, FFUInt32 index, float value) const {
    SetParameterStruct request{};
    request.ParameterNumber = index;
    // The float's bits are stored in the 32-bit UIntValue, which is how the value reaches the
    // plugin.
    std::memcpy(&request.NewParameterValue.UIntValue, &value, sizeof value);
    return Uint(ffcode::SET_PARAMETER, &request, instance);
  }

 private:
  using PlugMain = FFMixed (*)(FFUInt32, FFMixed, void*);
  void* handle_ = nullptr;
  PlugMain plugMain_ = nullptr;
  void* setLog_ = nullptr;
};
