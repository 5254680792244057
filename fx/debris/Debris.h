// Debris: up to 96 pieces of the effect's own picture that break off where
// the body moves, fly, bounce off the body, a floor and the frame sides, and
// fade. The whole simulation lives on the GPU in four 96 x 1 float state
// textures (one ping-pong pair each) and a 384 x 256 atlas of each piece's
// picture; nothing is read back.
//
// A debris frame is: Prepare() before the main pass, which answers the target
// the main pass draws into, then Run() after it, which simulates, captures
// the atlas, flips and draws the frame's final picture into the host's
// framebuffer.
#pragma once

#include "ffgl/ScreenQuad.h"
#include "ffgl/Params.h"
#include "fx/gpu/FrameContext.h"
#include "fx/gpu/FrameGeometry.h"
#include "fx/gpu/PassProgram.h"
#include "fx/gpu/RenderTarget.h"
#include "fx/gpu/Subsystem.h"
#include "fx/gpu/TargetPool.h"
#include "fx/debris/DebrisSources.h"
#include "fx/debris/Materials.h"

#include <array>
#include <cstdint>

namespace fx {

// What one debris frame reads from the rest of the frame.
struct DebrisFrame {
  GLuint physTex = 0;    // newest physics field, rg body velocity (uv/s)
  GLuint fieldTex = 0;   // newest stabilised mask field: r mask, g small, b large blur
  GLuint motionTex = 0;  // newest motion field; 0 when motion does not run
  float dt = 1.0f / 60.0f;
  float amount = 0.0f;   // "Debris"
  float inertia = 1.0f;  // "Inertia"
  float collide = 1.0f;  // "Collide"
  float ground = 1.0f;   // "Ground"
  int row = 0;           // material row, 0..9 (clamped again here)
  GLuint framebuffer = 0;            // where the picture goes (the host's)
  GLint viewport[4] = {0, 0, 0, 0};  // the host viewport
};

class Debris {
 public:
  static constexpr int kPieces = 96;
  static constexpr int kAtlasWidth = 384;
  static constexpr int kAtlasHeight = 256;
  static constexpr int kTileSize = 16;  // screen tile side in pixels

  // "Auto" names this row of the material table.
  void Configure(const DebrisConfig& config) { autoMaterial_ = config.autoMaterial; }
  // Finds "Collide" and "Ground" (read as 1 when the effect has none).
  // Programs are built on first need, so this never fails.
  bool Init(const SubsystemSetup& setup);

  // Main group: when the frame wants debris ("Material" not "None", "Debris"
  // above 0.001) and SetUp() succeeds, the target the main pass draws into;
  // else null and the frame goes on without debris.
  const RenderTarget* Prepare(const FrameContext& ctx, Size renderSize);
  // Debris group, after Prepare() answered a target: the whole debris frame,
  // drawn into ctx.hostFramebuffer at ctx.hostViewport.
  void Run(const FrameContext& ctx);

  // Set-up for a debris frame at the render size. Builds the programs on
  // first need (a failure releases them and keeps debris off until
  // Release()), takes the debris target from the pool, and on first use
  // makes and clears the state and atlas textures, which then survive
  // resizes. Returns false, and this frame renders without debris, when the
  // size is not positive, a program failed, or any texture cannot be made
  // (then none is kept, and the next call tries again).
  // row: the material row the frame will draw (its shape's render program
  // is built here, on first need).
  bool SetUp(Size renderSize, int row = 0);

  // The debris target; valid only after a successful SetUp() this frame.
  // The main pass clears it and draws the effect into it.
  const RenderTarget& Target() const { return target_->target; }

  // The debris frame after the main pass: advances the counter and clock,
  // runs the simulation, the atlas capture, flips, then Render(). Does
  // nothing unless SetUp() succeeded. Outside a frame it leaves the
  // framebuffers the caller had bound, the viewport at frame.viewport,
  // program 0, no texture bound on its units and unit 0 active; inside one
  // the frame's end puts the host's bindings back.
  void Run(const DebrisFrame& frame, const ffgl::ScreenQuad& quad);
  // Simulation stages, atlas capture and flip only (no picture).
  void Simulate(const DebrisFrame& frame, const ffgl::ScreenQuad& quad);
  // Draws the effect in Target() with the current pieces into
  // frame.framebuffer over frame.viewport.
  void Render(const DebrisFrame& frame, const ffgl::ScreenQuad& quad);

  // Frees every GL object and the pool reference, forgets the pieces and
  // clears the build-failed latch. Needs the owning context current.
  void Release();

  // Per-pixel loop over all pieces instead of the tile lists (same picture).
  void SetTileCulling(bool on) { tileCulling_ = on; }

  // For tests and diagnostics.
  bool BuildFailed() const { return buildFailed_; }
  bool HasStateTextures() const { return state_[0][0].IsValid(); }
  GLuint StateTexture(int k) const { return state_[k][current_].Texture(); }
  GLuint AtlasTexture() const { return atlas_[current_].Texture(); }
  std::uint32_t FrameCounter() const { return frameCounter_; }
  float Clock() const { return clock_; }
  Size StoredSize() const { return storedSize_; }
  GLuint SimulationProgram() const { return sim_.Program().GetGLID(); }
  GLuint RenderProgram() const { return render_[lastShape_].Program().GetGLID(); }
  // Makes the next program build fail, once, to test the latch.
  void BreakProgramsForTest() { breakPrograms_ = true; }
  void SetClockForTest(float seconds) { clock_ = seconds; }

 private:
  static constexpr int kShapes = 9;
  bool BuildPrograms();
  bool BuildRender(int shape);
  void ReleasePrograms();
  bool MakeTextures();
  void ReleaseTextures();
  float Aspect() const;
  void SetMaterial(const MaterialRow& row, const DebrisFrame& frame);

  PassProgram sim_;
  PassProgram atlasProgram_;
  PassProgram render_[kShapes];  // one per shape, built on first need
  PassProgram tiles_;
  int lastShape_ = 0;
  bool buildFailed_ = false;
  bool breakPrograms_ = false;

  int autoMaterial_ = 0;
  const ffglqs::Param* collide_ = nullptr;
  const ffglqs::Param* ground_ = nullptr;

  PoolHandle target_ = nullptr;
  bool prepared_ = false;  // SetUp() succeeded since the last Run()
  RenderTarget state_[4][2];
  RenderTarget atlas_[2];
  int current_ = 0;  // one index for all four state pairs and the atlas pair
  RenderTarget tileLists_;
  Size storedSize_{0, 0};
  std::uint32_t frameCounter_ = 0;
  float clock_ = 0.0f;
  bool tileCulling_ = true;
};

}  // namespace fx
