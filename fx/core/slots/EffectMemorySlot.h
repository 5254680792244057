// The effect memory FXBase holds. Until the service itself lands this is a
// stand-in with its exact shape that does nothing; the service replaces this
// file's body with an include of its own header (same class name).
#pragma once

#include "fx/gpu/FrameContext.h"
#include "fx/gpu/Subsystem.h"

namespace fx {

class EffectMemory {
 public:
  // Called from setup(), before any GL.
  void Configure(const MemoryConfig&) {}
  // GL set-up, after the field programs; false fails the instantiation.
  bool Init(const SubsystemSetup&) { return true; }
  // The hist, pre and state groups, in that order, after the fields group.
  // Each draws its passes with DrawPass; FXBase puts the host's framebuffer
  // and viewport back after each group.
  void RunHistory(const FrameContext&) {}
  void RunPre(const FrameContext&) {}
  void RunState(const FrameContext&) {}
  // Main pass, with the main program current: bind preTex, stateTex and
  // echoTex0..3 on their units (units::kPre, kState, kEcho0..) and send
  // the other main-program uniforms. FXBase unbinds every unit afterwards.
  void Bind(const FrameContext&) {}
  // GL clean-up.
  void Release() {}
};

}  // namespace fx
