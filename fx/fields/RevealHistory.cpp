/*
 * Keeps the reveal trail at the stabilisation size. Prepare compiles the change and history
 * programs on first use, then makes the ping-pong pair and the change target. Run tests the change
 * into change_, blends it with the newest trail into the other member, and flips. A compile
 * failure sticks until ReleaseGL. Making or dropping targets restarts the warm-up.
 */
#include "fx/fields/RevealHistory.h"

#include "kyvi_fx_glsl.h"

namespace fx {

namespace {
enum ChangeUniform : std::size_t { kThr };
enum HistoryUniform : std::size_t { kDecay, kWarm };
}  // namespace

bool RevealHistory::Prepare(GLuint width, GLuint height) {
  // Short-circuits, so no targets are made when the programs fail.
  return EnsureProgram() && EnsureTargets(width, height);
}

bool RevealHistory::EnsureProgram() {
  if (program_.IsReady() && changeProgram_.IsReady()) return true;
  // A failed compile is not retried every frame.
  if (compileFailed_) return false;
  if (!changeProgram_.Compile(fieldsglsl::motion_change, {"curTex", "prevTex"}, {"thr"}) ||
      !program_.Compile(fieldsglsl::motion_history, {"changeTex", "histTex", "restartTex"},
                        {"decay", "warm"})) {
    // One program may have built, so both are released together.
    changeProgram_.Release();
    program_.Release();
    compileFailed_ = true;
    return false;
  }
  return true;
}

bool RevealHistory::EnsureTargets(GLuint width, GLuint height) {
  const RenderTarget& first = pair_.First();
  // Another size can only be left over from an earlier stabilisation size;
  // the trail it holds belongs to that picture, so it is made again too.
  if (first.IsValid() && first.Width() == width && first.Height() == height && change_.IsValid()) return true;
  // A remade pair starts its history cold.
  warmUp_.Restart();
  change_.Release();
  // Eight bits hold the 0/1 changes exactly, and are the cheapest texels for
  // the history pass's nine reads.
  if (pair_.Make(width, height, GL_RGBA8) && change_.Create(width, height, GL_RGBA8)) return true;
  // Drops whatever was made, so the next Prepare tries again.
  DropTargets();
  return false;
}

void RevealHistory::DropTargets() {
  pair_.Release();
  change_.Release();
  warmUp_.Restart();
}

void RevealHistory::Run(const RevealInputs& in, const ffgl::ScreenQuad& quad) {
  if (!pair_.First().IsValid() || !change_.IsValid() || !program_.IsReady() || in.width == 0 || in.height == 0)
    return;
  // Gives 1 only when both counters are at or below 0; for example, counters 0 and 2 give 0.
  const float warm = warmUp_.Counter() <= 0 && in.stabilisedInputWarmCounter <= 0 ? 1.0f : 0.0f;
  changeProgram_.Draw(change_, {in.newestStabilised, in.previousStabilised}, quad,
                      [&] { changeProgram_.Set1f(kThr, 0.14f - 0.11f * in.motionSens); });
  // Reads the newest member before writing the other; the flip then makes this write the next
  // frame's history.
  const GLuint history = pair_.Newest().Texture();
  program_.Draw(pair_.Other(), {change_.Texture(), history, in.restartState}, quad, [&] {
    program_.Set1f(kDecay, in.decay);
    program_.Set1f(kWarm, warm);
  });
  pair_.Flip();
  warmUp_.Step();
}

GLuint RevealHistory::NewestTexture() const {
  const RenderTarget& newest = pair_.Newest();
  return newest.IsValid() ? newest.Texture() : 0;
}

GLuint RevealHistory::NextTexture() const {
  const RenderTarget& other = pair_.Other();
  return other.IsValid() ? other.Texture() : 0;
}

void RevealHistory::ReleaseGL() {
  DropTargets();
  changeProgram_.Release();
  program_.Release();
  // Clears the flag, so compiling is tried again after a new GL set-up.
  compileFailed_ = false;
}

}  // namespace fx
