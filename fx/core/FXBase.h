// The effect framework every effect of the family derives from. An effect's
// constructor adds its own parameters and then calls setup() with its GLSL
// source; the framework appends the common parameters, assembles the main
// program and, per frame, runs the analysis passes around the effect.
#pragma once

#include "Plugin.h"
#include "fx/core/Clock.h"
#include "fx/core/FrameGeometry.h"
#include "fx/core/TargetPool.h"
#include "fx/fields/FieldFrame.h"
#include "fx/fields/MaskField.h"
#include "fx/fields/MotionField.h"
#include "fx/fields/PhysicsField.h"
#include "fx/fields/RevealHistory.h"
#include "fx/fields/Stabilisation.h"

#include <string>
#include <string_view>

class FXBase : public ffglqs::Effect {
 public:
  FXBase();
  ~FXBase() override;

  // What setup() decided; fixed for the life of the instance.
  bool HasFrameworkMotion() const { return frameworkMotion_; }
  bool HasGenericInertia() const { return genericInertia_; }
  bool HasStudio3D() const { return studio3D_; }
  int GetAutoMaterial() const { return autoMaterial_; }
  const std::string& GetStateFragmentCode() const { return stateFragmentCode_; }
  const std::string& GetPreFragmentCode() const { return preFragmentCode_; }

 protected:
  // Called once, last, from the effect's constructor.
  void setup(std::string_view effectSource, bool studio3D, int autoMaterial, int maskPreset);

  // Effect memory switches; effects call them before setup().
  void EnableState(float scale = 1.0f, int passesPerFrame = 1);
  void EnablePre(float scale = 0.5f);
  void EnableHistory(int frames, float scale = 0.5f, float intervalSeconds = 0.1f);

  FFResult Init() override;
  FFResult Render(ProcessOpenGLStruct* frame) override;
  void Clean() override;
  void Update() override;

  // Fixed points of the frame where an effect may look at or add to the work.
  virtual void onBeforeMainDraw() {}
  virtual void onAfterMainDraw() {}
  virtual void onFieldsDone() {}
  virtual void onReservedHook1() {}
  virtual void onReservedHook2() {}

  // The frame's analysis results, for effects and their hooks.
  GLuint MaskFieldTexture() const { return fieldStabilisation_.NewestTexture(); }
  GLuint MotionFieldTexture() const { return motion_.NewestTexture(); }
  GLuint PhysicsFieldTexture() const { return physics_.PhysTexture(); }
  GLuint RevealFieldTexture() const { return reveal_.NewestTexture(); }
  GLuint CurrentInputTexture() const { return field_.currentInput; }
  float FrameStepSeconds() const { return frameStep_; }
  fx::Size OffscreenSize() const { return offscreenSize_; }
  int FieldGridRows() const { return fieldGridRows_; }

 private:
  // The pass groups of a frame, in order; diagnostics hang on their starts.
  enum class PassGroup { Stab, Fields, Hist, Pre, State, Main, Blit, Debris };
  void BeginGroup(PassGroup) {}
  void EndFrame(fx::Size, float) {}

  struct FrameValues;  // per-frame geometry and parameter reads
  struct CommonParamRefs {
    const ffglqs::Param* motionMode = nullptr;
    const ffglqs::Param* motion = nullptr;
    const ffglqs::Param* motionSens = nullptr;
    const ffglqs::Param* motionDecay = nullptr;
    const ffglqs::Param* debris = nullptr;
    const ffglqs::Param* material = nullptr;
    const ffglqs::Param* edgeSmooth = nullptr;
    const ffglqs::Param* inertia = nullptr;
    const ffglqs::Param* scope = nullptr;
    const ffglqs::Param* maskSource = nullptr;
    const ffglqs::Param* lumaKey = nullptr;
    const ffglqs::Param* renderScale = nullptr;
  };
  struct MainLocations {
    GLint maxUV = -1, fieldTexel = -1, resolution = -1, beatClock = -1;
    GLint fxInertiaPre = -1, revealField = -1, inertiaField = -1;
  };

  void ResolveCommonParams();
  static float Read(const ffglqs::Param* param, float fallback);
  bool CompileFieldPrograms();
  void ResolveMainLocations();
  bool EnsureFieldTargets(int rows);
  void ReleaseFieldTargets();
  void RunStabGroup(const FFGLTextureStruct& input, const FrameValues& values);
  void RunFieldsGroup(const FrameValues& values);
  bool ChooseOffscreenTarget(const FrameValues& values);
  void RunMainPass(const FrameValues& values, bool offscreen);
  void RunBlit(const FrameValues& values);

  bool frameworkMotion_ = false;
  bool genericInertia_ = false;
  bool studio3D_ = false;
  int autoMaterial_ = 0;

  bool stateEnabled_ = false;
  float stateScale_ = 1.0f;
  int statePasses_ = 1;
  bool preEnabled_ = false;
  float preScale_ = 0.5f;
  int echoCount_ = 0;
  float echoScale_ = 0.5f;
  float echoInterval_ = 0.1f;

  std::string stateFragmentCode_;
  std::string preFragmentCode_;
  CommonParamRefs params_;

  // Clocks.
  fx::PluginClock clock_;
  fx::BarClock barClock_;

  // GL state made at set-up and on first need.
  FFGLViewportStruct setupViewport_{0, 0, 0, 0};  // the field grid follows this, not resizes
  MainLocations main_;
  fx::MaskField mask_;
  fx::FieldStabilisation fieldStabilisation_;
  fx::InputStabilisation inputStabilisation_;
  fx::MotionField motion_;
  fx::RevealHistory reveal_;
  fx::PhysicsField physics_;
  ffgl::ShaderProgram plainCopy_;
  bool plainCopyFailed_ = false;
  fx::PoolHandle offscreen_ = nullptr;
  fx::Size offscreenSize_{0, 0};

  // Carried from frame to frame.
  bool stabilisationRanLastFrame_ = false;
  bool revealRanLastFrame_ = false;
  double lastFrameTime_ = -1.0;
  float frameStep_ = 1.0f / 60.0f;
  int fieldGridRows_ = 0;
  fx::FieldFrame field_;
};
