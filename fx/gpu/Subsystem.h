// What FXBase hands the subsystems that plug into its frame (effect memory,
// debris, diagnostics) outside the frame itself: their configuration before
// set-up and what they need at GL set-up. Per-frame values come in the
// FrameContext.
#pragma once

#include "ffgl/FFGLTypes.h"
#include "ffgl/ProgramUniforms.h"
#include "ffgl/ShaderProgram.h"
#include "fx/gpu/FrameGeometry.h"

#include <string>

namespace fx {

// GL set-up (the instance's Init). The main program is linked and every
// sampler of the texture-unit table is already set on it; what a subsystem
// sends the main program goes through its frame block (FrameUniforms).
struct SubsystemSetup {
  const ffgl::ParamTable* paramTable = nullptr;
  FFGLViewportStruct viewport{0, 0, 0, 0};  // given at GL set-up
  bool frameworkMotion = false;
  bool genericInertia = false;
};

// The effect memory switches an effect sets before setup(), with the variant
// fragment code setup() assembled for them (empty when not enabled).
struct MemoryConfig {
  bool stateEnabled = false;
  float stateScale = 1.0f;
  int statePasses = 1;
  bool preEnabled = false;
  float preScale = 0.5f;              // of the render size
  int prePixelCap = 1440 * 720;
  Size preFixedSize{0, 0};            // both sides above 0: replaces the scaled size
  int preColumnRows = 0;              // above 0: a per-column table this many rows high
  int echoCount = 0;  // 0..4
  float echoScale = 0.5f;
  float echoInterval = 0.1f;
  std::string stateFragmentCode;
  std::string preFragmentCode;
};

struct DebrisConfig {
  int autoMaterial = 0;  // already clamped to the material table
};

}  // namespace fx
