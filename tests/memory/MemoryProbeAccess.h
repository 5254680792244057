// Reads what a memory probe saw on the memory units during its last main draw.
#pragma once

#include "tests/support/LoadedSymbols.h"

#include <array>
#include <string>
#include <vector>

struct MemoryCapture {
  int width = 0;
  int height = 0;
  int format = 0;  // GL internal format
  std::vector<float> texels;  // RGBA, bottom row first
  bool Empty() const { return texels.empty(); }
  std::array<float, 4> At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {texels[i], texels[i + 1], texels[i + 2], texels[i + 3]};
  }
};

class MemoryProbeAccess {
 public:
  enum Slot { kPre = 0, kState = 1, kEcho0 = 2 };

  explicit MemoryProbeAccess(const std::string& path)
      : symbols_(path),
        read_(symbols_.Find<ReadFn>("KyviMemoryRead")),
        value_(symbols_.Find<ValueFn>("KyviMemoryValue")) {}

  MemoryCapture Read(int slot) const {
    MemoryCapture capture;
    int size[3] = {0, 0, 0};
    const int count = read_(slot, nullptr, 0, size);
    capture.width = size[0];
    capture.height = size[1];
    capture.format = size[2];
    if (count <= 0) return capture;
    capture.texels.resize(static_cast<std::size_t>(count));
    read_(slot, capture.texels.data(), count, size);
    return capture;
  }
  MemoryCapture Pre() const { return Read(kPre); }
  MemoryCapture State() const { return Read(kState); }
  MemoryCapture Echo(int echo) const { return Read(kEcho0 + echo); }

  // The main program's memory uniforms during the last main draw.
  float StateDt() const { return value_(0); }
  std::array<float, 2> StateTexel() const { return {value_(1), value_(2)}; }
  std::array<float, 4> EchoAge() const { return {value_(3), value_(4), value_(5), value_(6)}; }
  int EchoCount() const { return static_cast<int>(value_(7)); }
  std::array<float, 2> PreTexel() const { return {value_(8), value_(9)}; }
  // Texture names bound on the pre, state and echo units (0 = nothing).
  unsigned PreTexture() const { return static_cast<unsigned>(value_(10)); }
  unsigned StateTexture() const { return static_cast<unsigned>(value_(11)); }
  unsigned EchoTexture(int echo) const { return static_cast<unsigned>(value_(12 + echo)); }

 private:
  using ReadFn = int (*)(int, float*, int, int*);
  using ValueFn = float (*)(int);
  kyvitest::LoadedSymbols symbols_;
  ReadFn read_ = nullptr;
  ValueFn value_ = nullptr;
};
