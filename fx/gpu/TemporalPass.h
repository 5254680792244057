// The one shape of a temporal pass (motion, input and field stabilisation):
// a pass program that reads this frame's picture, its own newest result and
// the frame's restart state, and writes the other member of a ping-pong
// pair, with a warm-up counter. A restart of the pass itself (new targets,
// or its owner starting it again) goes through the counter; a restart of
// the whole frame (set-up, a cut) through the restart state (PingPong.h).
//
// Compile() fails as PassProgram's does; Make() as PingPongPair's (nothing
// kept). Run() expects targets and a program (check CanRun()).
#pragma once

#include "fx/gpu/FrameContext.h"
#include "fx/gpu/PassProgram.h"
#include "fx/gpu/PingPong.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace fx {

class TemporalPass {
 public:
  // Three samplers: this frame's picture, the newest result and the restart
  // state, in that order. The pass's uniforms include "warm" (1 once the pass
  // has run twice since a restart), at warmIndex.
  bool Compile(std::string_view fragmentSource, std::initializer_list<const char*> samplers,
               std::initializer_list<const char*> uniforms, std::size_t warmIndex) {
    warmIndex_ = warmIndex;
    return program_.Compile(fragmentSource, samplers, uniforms);
  }
  // Releases the targets and the program.
  void ReleaseGL() {
    ReleaseTargets();
    program_.Release();
  }

  // Both members made and cleared; restarts the warm-up.
  bool Make(GLuint width, GLuint height, GLenum internalFormat) {
    warmUp_.Restart();
    return pair_.Make(width, height, internalFormat);
  }
  void ReleaseTargets() { pair_.Release(); }
  // The pair is made whole or not at all.
  bool HasTargets() const { return pair_.First().IsValid(); }
  bool CanRun() const { return HasTargets() && program_.IsReady(); }
  void Restart() { warmUp_.Restart(); }
  // Clears both members as well, for an owner that stopped running the pass
  // and must not read its old history when it starts again.
  void Clear() {
    warmUp_.Restart();
    if (!HasTargets()) return;
    pair_.Newest().Clear();
    pair_.Other().Clear();
  }

  // `current` and the newest member → the other member, the pass's own
  // uniforms set by setUniforms(program) and then "warm"; flips and steps
  // the warm-up.
  template <typename SetUniforms>
  void Run(const FrameContext& ctx, GLuint current, SetUniforms&& setUniforms) {
    RunWith(program_, warmIndex_, ctx, current, std::forward<SetUniforms>(setUniforms));
  }
  // The same with another build of the pass's program (its samplers in the
  // same order, "warm" at warmIndex among its uniforms), on the same pair
  // and warm-up.
  template <typename SetUniforms>
  void RunWith(PassProgram& program, std::size_t warmIndex, const FrameContext& ctx, GLuint current,
               SetUniforms&& setUniforms) {
    program.Draw(pair_.Other(), {current, pair_.Newest().Texture(), ctx.restartState}, *ctx.quad, [&] {
      setUniforms(program);
      program.Set1f(warmIndex, warmUp_.Warm());
    });
    pair_.Flip();
    warmUp_.Step();
  }

  GLuint NewestTexture() const { return pair_.Newest().Texture(); }
  // The member Run() writes (the newest after it); after Run() the previous
  // result.
  GLuint NextTexture() const { return pair_.Other().Texture(); }
  int WarmCounter() const { return warmUp_.Counter(); }

 private:
  PassProgram program_;
  PingPongPair pair_;
  WarmUp warmUp_;
  std::size_t warmIndex_ = 0;
};

}  // namespace fx
