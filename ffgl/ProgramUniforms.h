// The kit's uniforms of one program: the default uniforms (time, deltaTime,
// frame, resolution, bpm, phase) and one float uniform per parameter, named
// as the parameter. The main program has one set; any other program built
// from the effect's source (a variant) makes its own, so it receives the
// same values. Locations are looked up once, at Resolve(); the frame path
// looks nothing up by name and allocates nothing, and a value is sent only
// when it differs from what this set last sent, unless another user of the
// shared GL program has set uniforms since (then everything goes again).
// `resolution` is always sent, unless the program's owner takes it over at
// Resolve() (then this set never writes it).
#pragma once

#include "ffgl/GL.h"
#include "ffgl/Params.h"
#include "ffgl/ShaderProgram.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ffgl {

using ParamTable = std::vector<std::shared_ptr<ffglqs::Param>>;

struct DefaultUniformValues {
  float time = 0.0f;
  float deltaTime = 0.0f;
  int frame = 0;
  float resolutionX = 0.0f;
  float resolutionY = 0.0f;
  float bpm = 120.0f;
  float phase = 0.0f;
};

class ProgramUniforms {
 public:
  // After linking. A program without the uniform gets no upload for it. An
  // empty program resolves to nothing.
  void Resolve(ShaderProgram& program, const ParamTable& params, bool sendsResolution = true);
  void Reset();

  // With the program current. Parameters past the table resolved at
  // Resolve() are ignored.
  void SendDefaults(const DefaultUniformValues& values);
  void SendParams(const ParamTable& params);

 private:
  struct Defaults {
    GLint time = -1, deltaTime = -1, frame = -1, resolution = -1, bpm = -1, phase = -1;
  };
  // Re-sends everything after another user touched the program.
  void Claim();
  void SetFloat(GLint at, float value, float& sent);

  const ShaderProgram* program_ = nullptr;
  std::uint64_t seen_ = 0;
  Defaults defaults_;
  std::vector<GLint> params_;
  // What this set last sent; NaN = nothing yet.
  DefaultUniformValues sentDefaults_;
  bool sentFrameValid_ = false;
  std::vector<float> sentParams_;
};

}  // namespace ffgl
