// Reads what the field probe effect captured during its last frame.
#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <vector>

struct FieldCapture {
  int width = 0;
  int height = 0;
  std::vector<float> texels;  // RGBA, bottom row first
  const float* At(int x, int y) const { return &texels[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

class ProbeAccess {
 public:
  enum Slot { kMask = 0, kMotion = 1, kPhysics = 2, kReveal = 3, kCurrentInput = 4, kMainUnit15 = 5 };

  explicit ProbeAccess(const std::string& path) {
    // The host has the library open already; this only finds its symbols.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle_) throw std::runtime_error("field probe not loaded");
    read_ = reinterpret_cast<ReadFn>(dlsym(handle_, "KyviProbeRead"));
    value_ = reinterpret_cast<ValueFn>(dlsym(handle_, "KyviProbeValue"));
    if (!read_ || !value_) throw std::runtime_error("field probe symbols missing");
  }
  ~ProbeAccess() { dlclose(handle_); }
  ProbeAccess(const ProbeAccess&) = delete;
  ProbeAccess& operator=(const ProbeAccess&) = delete;

  FieldCapture Read(Slot slot) const {
    FieldCapture capture;
    const int count = read_(slot, nullptr, 0, &capture.width, &capture.height);
    if (count <= 0) return capture;
    capture.texels.resize(static_cast<std::size_t>(count));
    read_(slot, capture.texels.data(), count, &capture.width, &capture.height);
    return capture;
  }
  float FrameStep() const { return value_(0); }
  int OffscreenWidth() const { return static_cast<int>(value_(1)); }
  int OffscreenHeight() const { return static_cast<int>(value_(2)); }
  int FieldRows() const { return static_cast<int>(value_(3)); }
  // What the main program drew with: its fxInertiaPre uniform, and whether a
  // texture was bound on the reveal unit.
  float MainInertiaPre() const { return value_(4); }
  bool MainRevealUnitBound() const { return value_(5) != 0.0f; }

 private:
  using ReadFn = int (*)(int, float*, int, int*, int*);
  using ValueFn = float (*)(int);
  void* handle_ = nullptr;
  ReadFn read_ = nullptr;
  ValueFn value_ = nullptr;
};
