// The effect framework every effect of the family derives from. An effect's
// constructor adds its own parameters and then calls setup() with its GLSL
// source; the framework appends the common parameters, assembles the main
// program and, per frame, runs the analysis passes around the effect.
//
// One member per subsystem: the analysis fields (FieldSet), effect memory,
// debris and diagnostics. Each frame builds one FrameContext and hands it to
// all of them by const reference.
#pragma once

#include "ffgl/Plugin.h"
#include "fx/core/Clock.h"
#include "fx/core/CommonParams.h"
#include "fx/core/slots/DebrisSlot.h"
#include "fx/core/slots/DiagnosticsSlot.h"
#include "fx/core/slots/EffectMemorySlot.h"
#include "fx/fields/FieldSet.h"
#include "fx/gpu/FrameContext.h"
#include "fx/gpu/FrameGeometry.h"
#include "fx/gpu/FrameUniforms.h"
#include "fx/gpu/Subsystem.h"
#include "fx/gpu/TargetPool.h"

#include <string>
#include <string_view>

class FXBase : public ffglqs::Effect {
 public:
  FXBase();
  ~FXBase() override;

  // What setup() decided; fixed for the life of the instance.
  bool HasFrameworkMotion() const { return frameworkMotion_; }

 protected:
  // Called once, last, from the effect's constructor.
  void setup(std::string_view effectSource, bool studio3D, int autoMaterial, int maskPreset);

  // Effect memory switches; effects call them before setup().
  void EnableState(float scale = 1.0f, int passesPerFrame = 1);
  // A fixed pre size (both sides above 0) replaces the scaled one and holds
  // full floats, for per-cell data.
  void EnablePre(float scale = 0.5f, int pixelCap = 1440 * 720, int fixedWidth = 0, int fixedHeight = 0);
  // The pre pass as a per-column table: as wide as the render and `rows`
  // texels high, in full floats, drawn over the main pass's own geometry
  // (the render-size viewport, of which only the bottom `rows` rows land),
  // so that its uv in every column is exactly the main program's there.
  // Read it unfiltered, one texel per column (texelFetch).
  void EnablePreColumns(int rows);
  void EnableHistory(int frames, float scale = 0.5f, float intervalSeconds = 0.1f);
  // For an effect that reads MotionFieldTexture() itself: the motion field
  // is then made every frame, as for a source that names it.
  void KeepMotionField() { keepMotionField_ = true; }

  FFResult Init() override;
  FFResult Render(ProcessOpenGLStruct* frame) override;
  void Clean() override;
  void Update() override;

  // Fixed points of the frame where an effect may look at or add to the work.
  // A hook that changes a framebuffer, viewport, program, texture or vertex
  // array binding with raw GL calls fx::ForgetBindings() before returning
  // (the frame skips binds it believes are already made).
  virtual void onBeforeMainDraw() {}
  virtual void onAfterMainDraw() {}
  virtual void onFieldsDone() {}

  // The frame being drawn, for effects and their hooks; its field textures
  // hold this frame's results from onFieldsDone on.
  const fx::FrameContext& Frame() const { return frame_; }
  GLuint MaskFieldTexture() const { return frame_.maskField; }
  GLuint MotionFieldTexture() const { return frame_.motionField; }
  GLuint PhysicsFieldTexture() const { return frame_.physField; }
  GLuint RevealFieldTexture() const { return frame_.revealField; }
  GLuint CurrentInputTexture() const { return frame_.currentInput; }
  // One texel: r frames the temporal passes still warm up (2 at a restart),
  // g, b and a the cut detector's shares (see cut_decision.glsl).
  GLuint RestartStateTexture() const { return frame_.restartState; }
  // The debris pieces' state texture k (0..3) as the last debris frame left
  // it; 0 before the first.
  GLuint DebrisStateTexture(int k) const { return debris_.HasStateTextures() ? debris_.StateTexture(k) : 0; }
  float FrameStepSeconds() const { return fields_.FrameStep(); }
  fx::Size OffscreenSize() const { return offscreenSize_; }
  int FieldGridRows() const { return fields_.Rows(); }

 private:
  // Where the main pass draws this frame.
  enum class MainTarget { Host, Offscreen, Debris };

  void SetUpMainProgram();
  fx::SubsystemSetup SetupFor();
  void BuildFrame(const FFGLTextureStruct& input, GLuint hostFramebuffer, int rows);
  MainTarget ChooseMainTarget(const fx::RenderTarget*& target);
  bool EnsurePlainCopy();
  void RunMainPass(MainTarget where, const fx::RenderTarget* target);
  void RunBlit();

  bool frameworkMotion_ = false;
  bool genericInertia_ = false;
  bool keepMotionField_ = false;
  fx::MemoryConfig memoryConfig_;
  fx::DebrisConfig debrisConfig_;
  fx::FrameworkParamRefs params_{};

  // Clocks.
  fx::PluginClock clock_;
  fx::BarClock barClock_;

  // GL state made at set-up and on first need.
  FFGLViewportStruct setupViewport_{0, 0, 0, 0};  // the field grid follows this, not resizes
  fx::FrameUniforms main_;  // the main program's frame block
  ffgl::ShaderProgram plainCopy_;
  bool plainCopyFailed_ = false;
  fx::PoolHandle offscreen_ = nullptr;
  fx::Size offscreenSize_{0, 0};

  // The subsystems, in frame order.
  fx::FieldSet fields_;
  fx::EffectMemory memory_;
  fx::Debris debris_;
  fx::Diagnostics diagnostics_;

  // This frame; rebuilt at the start of every frame.
  fx::FrameContext frame_;
};
