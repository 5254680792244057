// Reads what the field probe effect captured during its last frame.
#pragma once

#include "tests/support/LoadedSymbols.h"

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
  enum Slot {
    kMask = 0,
    kMotion = 1,
    kPhysics = 2,
    kReveal = 3,
    kCurrentInput = 4,
    kMainUnit15 = 5,
    kRestart = 6,
    // The debris pieces as the previous frame left them: position and
    // velocity; life, gravity, angle, spin; size, phase, born this frame,
    // life scale (one texel per piece).
    kDebrisMotion = 7,
    kDebrisLife = 8,
    kDebrisBirth = 9,
  };

  explicit ProbeAccess(const std::string& path)
      : symbols_(path), read_(symbols_.Find<ReadFn>("KyviProbeRead")), value_(symbols_.Find<ValueFn>("KyviProbeValue")) {}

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
  kyvitest::LoadedSymbols symbols_;
  ReadFn read_ = nullptr;
  ValueFn value_ = nullptr;
};
