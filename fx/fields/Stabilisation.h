// Keyed subjects arrive with edges that flicker from frame to frame. Two
// passes steady them over time: one on the input picture (its alpha) and one
// on the mask field (all four channels).
#pragma once

#include "fx/gpu/FrameContext.h"
#include "fx/gpu/TemporalPass.h"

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
  void Restart() { pass_.Restart(); }

  // The context's host input → other member (the newest becomes this frame's
  // input); amin is the least share of a change taken in one frame.
  void Run(const FrameContext& ctx, float amin);

  GLuint NewestTexture() const { return pass_.NewestTexture(); }
  // The member Run() writes (the newest after it).
  GLuint NextTexture() const { return pass_.NextTexture(); }
  GLuint PreviousTexture() { return pass_.NextTexture(); }
  GLuint Width() const { return width_; }
  GLuint Height() const { return height_; }
  int WarmCounter() const { return pass_.WarmCounter(); }

 private:
  TemporalPass pass_;
  GLuint width_ = 0, height_ = 0;
};

class FieldStabilisation {
 public:
  bool Compile();
  bool MakeTargets(int rows);
  void ReleaseTargets() { pass_.ReleaseTargets(); }
  void ReleaseGL();
  bool HasTargets() const { return pass_.HasTargets(); }

  // Raw mask field + newest stabilised → other member; flips, steps warm-up.
  void Run(const FrameContext& ctx, GLuint rawMaskField, float amin);
  // Where everything counts: the frame's picture, reduced here to coverage 1
  // and its luma as the mask pass would, + newest stabilised → other member.
  // One pass in place of the mask pass and Run().
  void RunFromPicture(const FrameContext& ctx, float amin);
  GLuint NewestTexture() const { return pass_.NewestTexture(); }
  GLuint NextTexture() const { return pass_.NextTexture(); }

 private:
  TemporalPass pass_;
  PassProgram fromPicture_;
};

}  // namespace fx
