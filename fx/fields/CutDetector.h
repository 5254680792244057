// Tells a cut in the picture (a hard cut, a clip switch: the picture changes
// across most of the frame at once) from motion, and keeps the frame's
// restart state that every pass carrying state from frame to frame reads
// (see temporal_restart.glsl). At a cut, and when the detector starts
// afresh, the state restarts those passes as set-up does, within the same
// frame: the detector runs first, before the input stabilisation, reading
// the host's input.
//
// It all stays on the GPU: three small passes per frame, nothing read back.
//   thumbnail: the input reduced to cells of 8 x 8 field texels (a ping-pong
//              pair, so the previous frame's is kept);
//   evidence:  per cell, whether the structure around it is found close by
//              in the previous frame's thumbnail (a correlation over a few
//              shifts, so a moving camera or body, a flash or noise is not
//              taken for a cut);
//   decision:  one fragment sums the evidence and writes the state texel
//              (a ping-pong pair: the count goes on from the previous one).
#pragma once

#include "fx/gpu/FrameContext.h"
#include "fx/gpu/PassProgram.h"
#include "fx/gpu/PingPong.h"
#include "fx/gpu/RenderTarget.h"

namespace fx {

class CutDetector {
 public:
  // Field texels per thumbnail cell, each way.
  static constexpr int kCellTexels = 8;

  bool Compile();
  void ReleaseGL();
  // Makes and clears every target for a field grid of `rows` rows; the next
  // run restarts. On failure nothing is left allocated.
  bool MakeTargets(int rows);
  void ReleaseTargets();
  bool CanRun() const;

  // The three passes on the context's host input; flips both pairs. Does
  // nothing without targets or programs.
  void Run(const FrameContext& frame);

  // The restart state Run() writes (the newest after it), and the newest.
  GLuint NextStateTexture() const { return state_.Other().Texture(); }
  GLuint StateTexture() const { return state_.Newest().Texture(); }
  // The last run's evidence (r votes, g structure gone, b unchanged, a best
  // correlation).
  GLuint EvidenceTexture() const { return evidence_.Texture(); }

  static GLuint ThumbnailRows(int fieldRows);

 private:
  PassProgram thumbnailProgram_;
  PassProgram evidenceProgram_;
  PassProgram decisionProgram_;
  PingPongPair thumbnails_;
  RenderTarget evidence_;
  PingPongPair state_;
  bool restart_ = true;
};

}  // namespace fx
