/*
 * Keeps a ring of up to four scaled copies of the current input. Run remakes every slot when the
 * memory size changes, then either refills all slots or writes the next one in turn. It then
 * records, for each echo, which slot it reads and how old that capture is. Capture draws through
 * the copy program and stamps the slot with the host time. EchoTexture and Ages read what the last
 * Run recorded.
 */
#include "fx/memory/EchoHistory.h"

#include "fx/memory/MemoryGeometry.h"
#include "kyvi_fx_glsl.h"

namespace fx {

namespace {
enum CopyUniform : std::size_t { kMaxUV };
}  // namespace

bool EchoHistory::Compile() { return copy_.Compile(memoryglsl::copy_scaled, {"inputTexture"}, {"maxUV"}); }

void EchoHistory::ReleaseSlots() {
  for (RenderTarget& slot : slots_) slot.Release();
}

void EchoHistory::Release() {
  ReleaseSlots();
  copy_.Release();
  size_ = {0, 0};
  writeIndex_ = 0;
  captureTime_ = {};
  lastCapture_ = -1.0;
  boundSlot_ = {};
  ages_ = {};
}

void EchoHistory::Capture(int slot, const FrameContext& ctx) {
  copy_.Draw(slots_[static_cast<std::size_t>(slot)], {ctx.currentInput}, *ctx.quad,
             [&] { copy_.Set2f(kMaxUV, ctx.maxUVx, ctx.maxUVy); });
  captureTime_[static_cast<std::size_t>(slot)] = ctx.hostTime;
}

void EchoHistory::Run(const FrameContext& ctx, int frames, float scale, float interval) {
  // Frames outside 1..4, or a program that did not build, leave the slots and the last bindings as
  // they were.
  if (frames < 1 || frames > kMaxFrames || !copy_.IsReady()) return;
  const Size wanted = MemorySize(ctx.hostViewport.width, ctx.hostViewport.height, scale);
  bool justMade = false;
  // An invalid first slot counts as a new size, so a released or never-made history is rebuilt
  // here.
  if (wanted != size_ || !slots_[0].IsValid()) {
    ReleaseSlots();
    bool made = true;
    for (int i = 0; i < frames && made; ++i)
      made = slots_[static_cast<std::size_t>(i)].Create(static_cast<GLuint>(wanted.width),
                                                         static_cast<GLuint>(wanted.height), GL_RGBA8);
    // Half a history is no history: what was made goes too.
    if (!made) ReleaseSlots();
    size_ = made ? wanted : Size{0, 0};
    justMade = true;
  }
  if (size_.width <= 0) return;

  const double now = ctx.hostTime;
  const bool refill = EchoRefillDue(justMade, lastCapture_, now);
  // Example: with interval 0.5 and the last capture at 10.0, a frame at 10.3 captures nothing and
  // one at 10.6 writes one slot. A frame at 12.0 is more than 1.5 s later and refills all slots.
  if (refill || now - lastCapture_ >= static_cast<double>(interval)) {
    if (refill) {
      for (int slot = 0; slot < frames; ++slot) Capture(slot, ctx);
      // After a refill every slot holds the same image, so writing restarts at slot 0.
      writeIndex_ = 0;
    } else {
      Capture(writeIndex_, ctx);
      writeIndex_ = (writeIndex_ + 1) % frames;
    }
    lastCapture_ = now;
  }

  // All four echoes are recorded even with fewer frames. Example: with frames 3 and writeIndex 1,
  // echoes 0..3 read slots 0, 2, 1, 1.
  for (int echo = 0; echo < kMaxFrames; ++echo) {
    const int slot = EchoSlot(writeIndex_, echo, frames);
    const double age = now - captureTime_[static_cast<std::size_t>(slot)];
    boundSlot_[static_cast<std::size_t>(echo)] = slot;
    // Ages are never negative.
    ages_[static_cast<std::size_t>(echo)] = age > 0.0 ? static_cast<float>(age) : 0.0f;
  }
}

}  // namespace fx
