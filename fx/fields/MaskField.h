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
  bool HasTargets() const { return raw_.IsValid() && scratch_.IsValid(); }
  void ReleaseTargets();
  void ReleaseGL();

  // Mask pass, then the horizontal and vertical blurs back into the raw field.
  // maskMode: 0 alpha, 1 luma key, 2 everything counts (the coverage and its
  // blurs are 1 everywhere: the mask pass alone writes them).
  void Run(const FrameContext& frame, float maskMode, float lumaKey, const ffgl::ScreenQuad& quad);
  const RenderTarget& Raw() const { return raw_; }

 private:
  PassProgram maskProgram_;
  PassProgram blurProgram_;
  RenderTarget raw_;
  RenderTarget scratch_;
};

// Mask mode from the Scope and Mask_Source values: everything counts with
// the full-frame scope, else the chosen source.
float MaskModeFor(float scope, float maskSource);

}  // namespace fx
