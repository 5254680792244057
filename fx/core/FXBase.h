// The effect framework every effect of the family derives from. An effect's
// constructor adds its own parameters and then calls setup() with its GLSL
// source; the framework appends the common parameters, assembles the main
// program and, per frame, runs the analysis passes around the effect.
#pragma once

#include "Plugin.h"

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

  // Fixed points of the frame where an effect may look at or add to the work.
  virtual void onBeforeMainDraw() {}
  virtual void onAfterMainDraw() {}
  virtual void onFieldsDone() {}
  virtual void onReservedHook1() {}
  virtual void onReservedHook2() {}

 private:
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
};
