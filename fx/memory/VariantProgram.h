// A program built from an effect's state or pre variant, wrapped by the kit
// exactly like the main program (same vertex shader, header and parameter
// uniforms), with its samplers on the main program's units, so it is fed the
// kit's default uniforms and every parameter each frame without looking
// anything up by name.
#pragma once

#include "ffgl/ProgramUniforms.h"
#include "ffgl/ShaderProgram.h"
#include "fx/gpu/FrameContext.h"

#include <string_view>

namespace fx {

class VariantProgram {
 public:
  // Wraps and compiles; false (logged by the kit) when the code does not
  // build, leaving the program empty.
  bool Compile(std::string_view fragmentCode, const ffgl::ParamTable& params);
  void Release();
  bool IsReady() const { return program_.IsReady(); }

  // The program must be current. The kit's defaults with `resolution`
  // replaced, then every parameter value (only what changed since this
  // program last received them).
  void SendKitUniforms(const FrameContext& ctx, float resolutionX, float resolutionY);

  ffgl::ShaderProgram& Program() { return program_; }
  const ffgl::ShaderProgram& Program() const { return program_; }

 private:
  ffgl::ShaderProgram program_;
  ffgl::ProgramUniforms uniforms_;
};

}  // namespace fx
