// A program built from an effect's state or pre variant, wrapped by the kit
// exactly like the main program (same vertex shader, header and parameter
// uniforms), with its samplers on the main program's units, so it is fed the
// kit's default uniforms, every parameter and the frame block (FrameUniforms,
// resolution included) each frame without looking anything up by name.
#pragma once

#include "ffgl/ProgramUniforms.h"
#include "ffgl/ShaderProgram.h"
#include "fx/gpu/FrameContext.h"
#include "fx/gpu/FrameUniforms.h"

#include <string_view>

namespace fx {

class VariantProgram {
 public:
  // Wraps and compiles; false (logged by the kit) when the code does not
  // build, leaving the program empty.
  bool Compile(std::string_view fragmentCode, const ffgl::ParamTable& params);
  void Release();
  bool IsReady() const { return program_.IsReady(); }

  // The program must be current. The kit's defaults and every parameter
  // value, then the frame block's frame values with `resolution` (only what
  // changed since this program last received them). The caller sends the
  // rest of the block through Frame().
  void SendFrameUniforms(const FrameContext& ctx, float resolutionX, float resolutionY);
  FrameUniforms& Frame() { return frame_; }

  ffgl::ShaderProgram& Program() { return program_; }
  const ffgl::ShaderProgram& Program() const { return program_; }

 private:
  ffgl::ShaderProgram program_;
  ffgl::ProgramUniforms uniforms_;  // the kit's: defaults but resolution, and parameters
  FrameUniforms frame_;
};

}  // namespace fx
