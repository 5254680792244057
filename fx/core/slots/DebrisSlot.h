// The debris service FXBase holds. Until the service itself lands this is a
// stand-in with its exact shape that does nothing; the service replaces this
// file's body with an include of its own header (same class name).
#pragma once

#include "fx/gpu/FrameContext.h"
#include "fx/gpu/RenderTarget.h"
#include "fx/gpu/Subsystem.h"

namespace fx {

class Debris {
 public:
  void Configure(const DebrisConfig&) {}
  bool Init(const SubsystemSetup&) { return true; }
  // Main group, before the main pass: the target the main pass should draw
  // into (valid until the end of the frame), or null when debris does not
  // run this frame. FXBase clears it, binds it and draws the main pass into
  // it at its size; no blit runs then.
  const RenderTarget* Prepare(const FrameContext&, Size /*renderSize*/) { return nullptr; }
  // Debris group, only after Prepare answered a target: simulation, atlas
  // and the composite into the host framebuffer (ctx.hostFramebuffer at
  // ctx.hostViewport).
  void Run(const FrameContext&) {}
  void Release() {}
};

}  // namespace fx
