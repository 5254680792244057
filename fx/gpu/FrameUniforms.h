// The frame block: the framework's per-frame uniforms of the programs built
// from an effect's source (the main program and its state and pre
// variants), resolved once per program and written one way (a UniformSet,
// so only what changed makes a GL call). Which of them a program reads is
// its own business; a program without one gets no upload for it.
#pragma once

#include "ffgl/ShaderProgram.h"
#include "fx/gpu/FrameContext.h"
#include "fx/gpu/UniformSet.h"

#include <cstddef>

namespace fx {

// Positions in the block; kFrameUniformNames gives each one's GLSL name.
enum FrameUniform : std::size_t {
  kMaxUV,        // share of the input allocation holding the picture
  kFieldTexel,   // one field texel in uv
  kResolution,   // size of the target the program draws into
  kBeatClock,    // bar counter + bar phase
  kRenderPixel,  // one render pixel in output pixels
  kInertiaPre,   // 1 when inertia is low-passed on the field grid
  kStateTexel, kStateDt, kStateIter,  // effect memory: the state pass
  kEchoAge, kEchoCount,               // the echo history
  kPreTexel,                          // the pre-pass
  kFrameUniformCount,
};

class FrameUniforms : public UniformSet {
 public:
  // After linking.
  void Resolve(ffgl::ShaderProgram& program);

  // With the program current: maxUV, fieldTexel and beatClock from the
  // frame, and the resolution of the target drawn into.
  void SendFrame(const FrameContext& ctx, float resolutionX, float resolutionY);
};

}  // namespace fx
