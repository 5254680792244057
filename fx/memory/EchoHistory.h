// Up to four past frames of the current input, 8-bit, newest first, each with
// the host time it was captured at. Captures follow an interval; after a
// pause, a jump back in time or a size change every slot is refilled with the
// current input.
//
// A slot that cannot be made leaves the history without a size: nothing is
// captured or bound, and the next frame tries again.
#pragma once

#include "fx/gpu/FrameContext.h"
#include "fx/gpu/PassProgram.h"
#include "fx/gpu/RenderTarget.h"

#include <array>

namespace fx {

class EchoHistory {
 public:
  static constexpr int kMaxFrames = 4;

  bool Compile();  // the copy-scaled program
  // Releases the program and slots and forgets every capture.
  void Release();

  // frames 1..4; interval in seconds. Leaves the viewport at the slot size
  // when it captured.
  void Run(const FrameContext& ctx, int frames, float scale, float interval);

  Size CurrentSize() const { return size_; }
  int WriteIndex() const { return writeIndex_; }
  // Echo i (0 newest) after the last Run: its texture and age in seconds.
  GLuint EchoTexture(int echo) const {
    return slots_[static_cast<std::size_t>(boundSlot_[static_cast<std::size_t>(echo)])].Texture();
  }
  const std::array<float, kMaxFrames>& Ages() const { return ages_; }

 private:
  void ReleaseSlots();
  void Capture(int slot, const FrameContext& ctx);

  PassProgram copy_;
  std::array<RenderTarget, kMaxFrames> slots_;
  Size size_{0, 0};
  int writeIndex_ = 0;
  std::array<double, kMaxFrames> captureTime_{};
  double lastCapture_ = -1.0;
  std::array<int, kMaxFrames> boundSlot_{};
  std::array<float, kMaxFrames> ages_{};
};

}  // namespace fx
