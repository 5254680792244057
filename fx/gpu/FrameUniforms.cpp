/*
 * Maps the FrameUniform positions to their GLSL names for UniformSet. SendFrame writes four of the
 * twelve uniforms from the frame context; the others are only resolved here.
 */
#include "fx/gpu/FrameUniforms.h"

#include <array>

namespace fx {
namespace {

// The order must match the FrameUniform enum, since each name's index is its position.
constexpr std::array<const char*, kFrameUniformCount> kFrameUniformNames = {
    "maxUV", "fieldTexel", "resolution", "beatClock", "renderPixel", "fxInertiaPre",
    "stateTexel", "stateDt", "stateIter", "echoAge", "echoCount", "preTexel"};
static_assert(kFrameUniformCount <= UniformSet::kMaxUniforms);

}  // namespace

void FrameUniforms::Resolve(ffgl::ShaderProgram& program) { UniformSet::Resolve(program, kFrameUniformNames); }

void FrameUniforms::SendFrame(const FrameContext& ctx, float resolutionX, float resolutionY) {
  Set2f(kMaxUV, ctx.maxUVx, ctx.maxUVy);
  Set2f(kFieldTexel, ctx.texelX, ctx.texelY);
  Set2f(kResolution, resolutionX, resolutionY);
  Set1f(kBeatClock, ctx.beatClock);
}

}  // namespace fx
