// Keyed subjects arrive with edges that flicker from frame to frame. Two
// passes steady them over time: one on the input picture (its alpha) and one
// on the mask field (all four channels).
#pragma once

#include "ScreenQuad.h"
#include "ShaderProgram.h"
#include "fx/gpu/PingPong.h"

namespace fx {

class InputStabilisation {
 public:
  bool Compile();
  void ReleaseGL();

  enum class Targets { Ready, Remade, Failed };
  // Re-makes the pair (cleared, warm-up restarted) when the size changed or
  // the first member is missing. After Failed nothing is left allocated and
  // the recorded size is 0, so the next frame tries again from scratch.
  Targets EnsureTargets(GLuint width, GLuint height);
  void ReleaseTargets();
  void Restart() { warmUp_.Restart(); }

  // Host input → other member (the newest becomes this frame's input).
  void Run(GLuint hostInput, float amin, const ffgl::ScreenQuad& quad);

  GLuint NewestTexture() const { return pair_.Newest().Texture(); }
  // The member Run() writes (the newest after it).
  GLuint NextTexture() const { return pair_.Other().Texture(); }
  GLuint PreviousTexture() { return pair_.Other().Texture(); }
  GLuint Width() const { return width_; }
  GLuint Height() const { return height_; }
  int WarmCounter() const { return warmUp_.Counter(); }

 private:
  ffgl::ShaderProgram program_;
  GLint aminAt_ = -1, warmAt_ = -1;
  PingPongPair pair_;
  WarmUp warmUp_;
  GLuint width_ = 0, height_ = 0;
};

class FieldStabilisation {
 public:
  bool Compile();
  bool MakeTargets(int rows);
  void ReleaseTargets();
  void ReleaseGL();
  bool HasTargets() const { return pair_.First().IsValid(); }

  // Raw mask field + newest stabilised → other member; flips, steps warm-up.
  void Run(GLuint rawMaskField, float amin, const ffgl::ScreenQuad& quad);
  GLuint NewestTexture() const { return pair_.Newest().Texture(); }
  GLuint NextTexture() const { return pair_.Other().Texture(); }

 private:
  ffgl::ShaderProgram program_;
  GLint aminAt_ = -1, warmAt_ = -1;
  PingPongPair pair_;
  WarmUp warmUp_;
};

}  // namespace fx
