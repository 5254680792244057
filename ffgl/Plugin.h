// The quick-start plugin classes: a plugin with one main program drawn on a
// full-screen quad, and an effect (one input). The kit runs the per-frame
// step; subclasses hook GL set-up, rendering, clean-up and the clock.
#pragma once

#include "ffgl/CFFGLPlugin.h"
#include "ffgl/InputCheck.h"
#include "ffgl/ProgramUniforms.h"
#include "ffgl/ScreenQuad.h"
#include "ffgl/ShaderProgram.h"

#include <string>
#include <vector>

namespace ffglqs {

class Plugin : public CFFGLPlugin {
 public:
  Plugin();
  ~Plugin() override = default;

  // Wraps and compiles the main program, makes the quad, then runs Init().
  FFResult InitGL(const FFGLViewportStruct* viewport) final;
  // Refuses a frame whose input records cannot be drawn from (InputCheck.h)
  // before any GL state changes or the clock moves; otherwise the clock
  // hook, default and parameter uniforms, then Render(); program 0 after.
  FFResult ProcessOpenGL(ProcessOpenGLStruct* frame) final;
  // Frees the main program and the quad, then runs Clean().
  FFResult DeInitGL() final;

  const std::string& GetFragmentCode() const { return fragmentCode_; }
  std::string GetWrappedFragmentShader() const;

 protected:
  virtual FFResult Init() { return FF_SUCCESS; }
  virtual FFResult Render(ProcessOpenGLStruct* frame) = 0;
  virtual void Clean() {}
  // Advances the plugin clock (time, deltaTime, frame) before any drawing.
  virtual void Update() {}

  using CFFGLPlugin::AddParam;
  void SetFragmentShader(std::string code) { fragmentCode_ = std::move(code); }
  // Before GL set-up: the main program's `resolution` is written by the
  // subclass (it draws into targets of its own sizes), never by the kit.
  void TakeOverResolution() { kitSendsResolution_ = false; }
  void SendDefaultUniforms();
  void SendParams();
  // The values the default uniforms carry this frame (resolution: the
  // viewport given at set-up or the last resize).
  ffgl::DefaultUniformValues DefaultValues() const;

  ffgl::ShaderProgram& MainShader() { return shader_; }
  const ffgl::ScreenQuad& Quad() const { return quad_; }

  // The plugin clock the default uniforms carry.
  float clockTime = 0.0f;
  float clockDeltaTime = 0.0f;
  int clockFrame = 0;

 private:
  std::string fragmentCode_;
  ffgl::ShaderProgram shader_;
  ffgl::ScreenQuad quad_;
  // Resolved once per GL set-up so the frame path looks nothing up by name.
  ffgl::ProgramUniforms uniforms_;
  bool kitSendsResolution_ = true;
  ffgl::InputCheck inputCheck_;
};

class Effect : public Plugin {
 public:
  Effect();
};

}  // namespace ffglqs
