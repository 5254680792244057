// A program built from an effect's state or pre variant, wrapped by the kit
// exactly like the main program (same vertex shader, header and parameter
// uniforms), so it can be fed the kit's default uniforms and every parameter
// each frame without looking anything up by name.
#pragma once

#include "Params.h"
#include "ShaderProgram.h"
#include "fx/memory/MemoryFrame.h"

#include <memory>
#include <string_view>
#include <vector>

namespace fx {

class VariantProgram {
 public:
  // Wraps and compiles; false (logged by the kit) when the code does not
  // build, leaving the program empty. Resolves every location once.
  bool Compile(std::string_view fragmentCode, const std::vector<std::shared_ptr<ffglqs::Param>>& params);
  void Release();
  bool IsReady() const { return program_.IsReady(); }

  // The program must be current. Sends the kit's defaults (resolution
  // included) and the parameter values, in table order.
  void SendKitUniforms(const KitUniformValues& kit, float resolutionX, float resolutionY,
                       const std::vector<std::shared_ptr<ffglqs::Param>>* params) const;

  ffgl::ShaderProgram& Program() { return program_; }
  const ffgl::ShaderProgram& Program() const { return program_; }

 private:
  ffgl::ShaderProgram program_;
  struct {
    GLint time = -1, deltaTime = -1, frame = -1, resolution = -1, bpm = -1, phase = -1;
  } at_;
  std::vector<GLint> paramAt_;
};

}  // namespace fx
