// The diagnostics FXBase holds. Until the service itself lands this is a
// stand-in with its exact shape that does nothing; the service replaces this
// file's body with an include of its own header (same class name).
#pragma once

#include "fx/gpu/FrameContext.h"
#include "fx/gpu/Subsystem.h"

namespace fx {

class Diagnostics {
 public:
  bool Init(const SubsystemSetup&) { return true; }
  // Once the frame's context is complete (right after the viewport read and
  // before any pass).
  void FrameStart(const FrameContext&) {}
  // At the fixed start of each group, whether or not its passes run; a
  // group ends where the next begins, the last at FrameEnd.
  void BeginGroup(PassGroup) {}
  void FrameEnd(const FrameContext&) {}
  // GL clean-up of the instance.
  void Release() {}
};

}  // namespace fx
