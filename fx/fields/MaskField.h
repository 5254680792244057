// The mask field: per field texel the subject's coverage (r), its small and
// large blurs (g, b) and the luma (a), rewritten every frame.
#pragma once

#include "ffgl/ScreenQuad.h"
#include "fx/gpu/RenderTarget.h"
#include "fx/gpu/FrameContext.h"
#include "fx/gpu/PassProgram.h"

namespace fx {

class MaskField {
 public:
  bool CompileMaskProgram();
  bool CompileBlurProgram();
  bool MakeTargets(int rows);
  bool HasTargets() const;
  void ReleaseTargets();
  void ReleaseGL();

  // Mask pass, then the horizontal and vertical blurs; the field ends in
  // Raw() either way. maskMode: 0 alpha, 1 luma key, 2 everything counts
  // (the coverage and its blurs are 1 everywhere: the mask pass alone writes
  // them). Does nothing without targets.
  void Run(const FrameContext& frame, float maskMode, float lumaKey, const ffgl::ScreenQuad& quad);
  const RenderTarget& Raw() const { return raw_; }

 private:
  PassProgram maskProgram_;
  PassProgram blurProgram_;          // horizontal: the coverage into both blurs
  PassProgram blurVerticalProgram_;  // vertical: both blurs into the field
  RenderTarget raw_;
  // Where the blurs are wanted: the mask pass's field and its coverage
  // alone, then the horizontal pass's two blurs (one channel each).
  RenderTarget unblurred_;
  RenderTarget coverage_;
  RenderTarget smallAcross_;
  RenderTarget largeAcross_;
  ffgl::Framebuffer maskFramebuffer_;  // unblurred_ at colour 0, coverage_ at colour 1
  ffgl::Framebuffer acrossFramebuffer_;  // smallAcross_ at colour 0, largeAcross_ at colour 1
};

// Mask mode from the Scope and Mask_Source values: everything counts with
// the full-frame scope, else the chosen source.
float MaskModeFor(float scope, float maskSource);

}  // namespace fx
