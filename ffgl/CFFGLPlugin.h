// The host-facing instance: what plugMain dispatches to. It owns the ordered
// parameter table (position = host index) and the values the host stores on
// the instance (viewport, time, beat information).
#pragma once

#include "ffgl/FFGLTypes.h"
#include "ffgl/Params.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CFFGLPlugin {
 public:
  CFFGLPlugin() = default;
  virtual ~CFFGLPlugin() = default;
  CFFGLPlugin(const CFFGLPlugin&) = delete;
  CFFGLPlugin& operator=(const CFFGLPlugin&) = delete;

  // Parameter table. Index-based accessors answer null / FF_FAIL past the end.
  FFUInt32 GetNumParams() const { return static_cast<FFUInt32>(params_.size()); }
  ffglqs::Param* GetParam(FFUInt32 index) const;
  std::shared_ptr<ffglqs::Param> GetParam(std::string_view name) const;
  FFResult SetFloatParameter(FFUInt32 index, float value);

  // Capabilities.
  FFUInt32 GetMinInputs() const { return minInputs_; }
  FFUInt32 GetMaxInputs() const { return maxInputs_; }
  virtual FFUInt32 GetPluginCap(FFUInt32 capability) const;
  FFUInt32 GetInputStatus(FFUInt32 input) const;

  // GL lifecycle, in the order a host drives it.
  virtual FFResult InitGL(const FFGLViewportStruct* viewport) = 0;
  virtual FFResult ProcessOpenGL(ProcessOpenGLStruct* frame) = 0;
  virtual FFResult DeInitGL() = 0;
  // FF_FAIL for a missing viewport or one with no pixels; the last size stays.
  virtual FFResult Resize(const FFGLViewportStruct* viewport);

  // Values the host hands over between frames; none of them draws.
  virtual FFResult SetTime(double seconds);
  virtual FFResult SetBeatInfo(float bpm, float barPhase);
  virtual void SetHostInfo(const char* name, const char* version);
  virtual void SetSampleRate(FFUInt32 rate) { sampleRate_ = rate; }

  double GetHostTime() const { return hostTime_; }
  float GetBpm() const { return bpm_; }
  float GetBarPhase() const { return barPhase_; }
  const FFGLViewportStruct& GetViewport() const { return viewport_; }
  const std::string& GetHostName() const { return hostName_; }

 protected:
  void AddParam(std::shared_ptr<ffglqs::Param> param) { params_.push_back(std::move(param)); }
  const std::vector<std::shared_ptr<ffglqs::Param>>& Params() const { return params_; }
  void SetMinInputs(FFUInt32 count) { minInputs_ = count; }
  void SetMaxInputs(FFUInt32 count) { maxInputs_ = count; }
  void SetViewport(const FFGLViewportStruct& viewport) { viewport_ = viewport; }

 private:
  std::vector<std::shared_ptr<ffglqs::Param>> params_;
  FFUInt32 minInputs_ = 1;
  FFUInt32 maxInputs_ = 1;
  FFGLViewportStruct viewport_{0, 0, 0, 0};
  double hostTime_ = 0.0;
  float bpm_ = 120.0f;
  float barPhase_ = 0.0f;
  FFUInt32 sampleRate_ = 0;
  std::string hostName_;
};
