/*
 * Runs the cut detector's three passes on GPU targets it owns. The thumbnail goes into the free
 * member of one pair, and the evidence compares it with the kept thumbnail. The decision reads
 * that evidence and the previous state into the free member of the state pair, and then both pairs
 * flip.
 */
#include "fx/fields/CutDetector.h"

#include "fx/gpu/FrameGeometry.h"
#include "kyvi_fx_glsl.h"

#include <algorithm>

namespace fx {

namespace {
enum ThumbnailUniform : std::size_t { kMaxUV, kCellSize };
enum DecisionUniform : std::size_t { kRestart };

constexpr GLuint kThumbnailColumns = static_cast<GLuint>(kFieldColumns / CutDetector::kCellTexels);
}  // namespace

// Rows are rounded up to whole cells, at least two: 17 field rows give (17 + 7) / 8 = 3, and 8
// rows give 1, raised to 2.
GLuint CutDetector::ThumbnailRows(int fieldRows) {
  return static_cast<GLuint>(std::max(2, (fieldRows + kCellTexels - 1) / kCellTexels));
}

bool CutDetector::Compile() {
  return thumbnailProgram_.Compile(fieldsglsl::cut_thumbnail, {"inputTexture"}, {"maxUV", "cellSize"}) &&
         evidenceProgram_.Compile(fieldsglsl::cut_evidence, {"nowTex", "beforeTex"}, {}) &&
         decisionProgram_.Compile(fieldsglsl::cut_decision, {"evidenceTex", "stateTex"}, {"restart"});
}

void CutDetector::ReleaseGL() {
  ReleaseTargets();
  thumbnailProgram_.Release();
  evidenceProgram_.Release();
  decisionProgram_.Release();
}

bool CutDetector::MakeTargets(int rows) {
  ReleaseTargets();
  // Set before the rows check, so every call, successful or not, makes the next run restart.
  restart_ = true;
  if (rows <= 0) return false;
  const GLuint thumbnailRows = ThumbnailRows(rows);
  // The evidence is written whole before it is read; cleared anyway so that
  // no read can ever see undefined memory.
  const bool made = thumbnails_.Make(kThumbnailColumns, thumbnailRows, GL_R16F) &&
                    evidence_.Create(kThumbnailColumns, thumbnailRows, GL_RGBA16F) &&
                    state_.Make(1, 1, GL_RGBA32F);
  if (!made) {
    ReleaseTargets();
    return false;
  }
  evidence_.Clear();
  return true;
}

void CutDetector::ReleaseTargets() {
  thumbnails_.Release();
  evidence_.Release();
  state_.Release();
}

bool CutDetector::CanRun() const {
  return thumbnails_.First().IsValid() && evidence_.IsValid() && state_.First().IsValid() &&
         thumbnailProgram_.IsReady() && evidenceProgram_.IsReady() && decisionProgram_.IsReady();
}

void CutDetector::Run(const FrameContext& frame) {
  // Without targets or programs nothing flips, and restart_ stays set for the first run that can
  // go ahead.
  if (!CanRun()) return;
  const ffgl::ScreenQuad& quad = *frame.quad;
  const RenderTarget& now = thumbnails_.Other();
  thumbnailProgram_.Draw(now, {frame.hostInput}, quad, [&] {
    thumbnailProgram_.Set2f(kMaxUV, frame.maxUVx, frame.maxUVy);
    thumbnailProgram_.Set2f(kCellSize, 1.0f / static_cast<float>(now.Width()),
                            1.0f / static_cast<float>(now.Height()));
  });
  // Newest still holds the previous frame's thumbnail here, since flipping waits until after the
  // decision.
  evidenceProgram_.Draw(evidence_, {now.Texture(), thumbnails_.Newest().Texture()}, quad, [] {});
  decisionProgram_.Draw(state_.Other(), {evidence_.Texture(), state_.Newest().Texture()}, quad,
                        [&] { decisionProgram_.Set1f(kRestart, restart_ ? 1.0f : 0.0f); });
  thumbnails_.Flip();
  state_.Flip();
  // Only the first run after construction or MakeTargets sends restart as 1.
  restart_ = false;
}

}  // namespace fx
