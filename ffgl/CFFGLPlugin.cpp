/*
 * Implements the instance's parameter look-ups and the setters the host calls between frames. Each
 * setter checks its input first and, for an unusable index, viewport or number, answers FF_FAIL
 * (or null) and leaves the stored value as it was.
 */
#include "ffgl/CFFGLPlugin.h"

#include <cmath>

ffglqs::Param* CFFGLPlugin::GetParam(FFUInt32 index) const {
  return index < params_.size() ? params_[index].get() : nullptr;
}

// Linear search in the order parameters were added, so if two share a name the first one wins.
std::shared_ptr<ffglqs::Param> CFFGLPlugin::GetParam(std::string_view name) const {
  for (const auto& param : params_)
    if (param->GetName() == name) return param;
  return nullptr;
}

FFResult CFFGLPlugin::SetFloatParameter(FFUInt32 index, float value) {
  ffglqs::Param* param = GetParam(index);
  // A value the parameter itself refuses also gives FF_FAIL, the same as an index past the end.
  if (!param || !param->SetValue(value)) return FF_FAIL;
  return FF_SUCCESS;
}

FFUInt32 CFFGLPlugin::GetPluginCap(FFUInt32 capability) const {
  switch (capability) {
    case ffcap::SET_TIME: return FF_TRUE;
    case ffcap::MINIMUM_INPUT_FRAMES: return minInputs_;
    case ffcap::MAXIMUM_INPUT_FRAMES: return maxInputs_;
    default: return FF_FALSE;
  }
}

FFUInt32 CFFGLPlugin::GetInputStatus(FFUInt32 input) const {
  // Slots 0 to maxInputs_-1 answer 1; with the default of one input only input 0 does, and input 1
  // gets FF_FAIL.
  return input < maxInputs_ ? 1u : FF_FAIL;
}

FFResult CFFGLPlugin::Resize(const FFGLViewportStruct* viewport) {
  // A layer of no pixels has no resolution to draw at: the last size stays.
  if (!viewport || viewport->width == 0 || viewport->height == 0) return FF_FAIL;
  viewport_ = *viewport;
  return FF_SUCCESS;
}

FFResult CFFGLPlugin::SetTime(double seconds) {
  // NaN or infinite times are refused, so hostTime_ keeps its last finite value.
  if (!std::isfinite(seconds)) return FF_FAIL;
  hostTime_ = seconds;
  return FF_SUCCESS;
}

FFResult CFFGLPlugin::SetBeatInfo(float bpm, float barPhase) {
  if (!std::isfinite(bpm) || !std::isfinite(barPhase)) return FF_FAIL;
  bpm_ = bpm;
  barPhase_ = barPhase;
  return FF_SUCCESS;
}

void CFFGLPlugin::SetHostInfo(const char* name, const char*) { hostName_ = name ? name : ""; }
