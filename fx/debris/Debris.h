// Debris: up to 96 pieces of the effect's own picture that break off where
// the body moves, fly, bounce off the body, a floor and the frame sides, and
// fade. The whole simulation lives on the GPU in four 96 x 1 float state
// textures (one ping-pong pair each) and a 384 x 256 atlas of each piece's
// picture; nothing is read back.
//
// A debris frame is: Prepare() before the main pass, which answers the target
// the main pass draws into, then Run() after it, which simulates, captures
// the atlas, flips and draws the frame's final picture into the host's
// framebuffer: the pieces drawn over just the screen tiles they can touch
// (none when none lives), the effect copied over the others.
#pragma once

#include "ffgl/GLObject.h"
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

class Debris {
 public:
  static constexpr int kPieces = 96;
  static constexpr int kAtlasWidth = 384;
  static constexpr int kAtlasHeight = 256;
  static constexpr int kTileSize = 16;  // screen tile side in pixels
  // The render's and the copy's quads are this many tiles a side: a
  // software rasteriser pays for every small quad (setup, and the 4 x 4
  // blocks its diagonal cuts twice) more than for the few idle pixels a
  // larger one takes in (measured with Gas Fire, Fragment and Sand Dust).
  static constexpr GLuint kQuadTiles = 4;

  // "Auto" names this row of the material table.
  void Configure(const DebrisConfig& config) { autoMaterial_ = config.autoMaterial; }
  // Programs are built on first need, so there is no GL set-up step.

  // Main group: when the frame wants debris ("Material" not "None", "Debris"
  // above 0.001) and SetUp() at the frame's render size succeeds, the target
  // the main pass draws into;
  // else null and the frame goes on without debris.
  const RenderTarget* Prepare(const FrameContext& ctx);
  // Debris group, after Prepare() answered a target: advances the counter
  // and clock, runs the simulation, the atlas capture, flips, then Render().
  // Does nothing unless SetUp() succeeded. Reads the frame's fields (physics,
  // stabilised mask, motion when it runs), step, parameters ("Debris",
  // "Inertia", "Collide", "Ground", "Material") and the host's framebuffer
  // and viewport, where the picture goes. Outside a frame it leaves the
  // framebuffers the caller had bound, the viewport at the host's, program
  // 0, no texture bound on its units and unit 0 active; inside one the
  // frame's end puts the host's bindings back.
  void Run(const FrameContext& ctx);

  // Set-up for a debris frame at the render size. Builds the programs on
  // first need (a failure releases them and keeps debris off until
  // Release()), takes the debris target from the pool, and on first use
  // makes and clears the state and atlas textures, which then survive
  // resizes. Returns false, and this frame renders without debris, when the
  // size is not positive, a program failed, or any texture cannot be made
  // (then none is kept, and the next call tries again).
  // row: the material row the frame will draw (its render program
  // is built here, on first need).
  bool SetUp(Size renderSize, int row = 0);

  // The debris target; valid only after a successful SetUp() this frame.
  // The main pass clears it and draws the effect into it.
  const RenderTarget& Target() const { return target_->target; }

  // Simulation stages, atlas capture and flip only (no picture).
  void Simulate(const FrameContext& ctx);
  // Draws the effect in Target() with the current pieces into the host's
  // framebuffer over its viewport: each piece's extent, the tile lists, then
  // the copy of the effect over the tiles no piece can touch and the render
  // over the others.
  void Render(const FrameContext& ctx);

  // Frees every GL object and the pool reference, forgets the pieces and
  // clears the build-failed latch. Needs the owning context current.
  void Release();

  // Off: the reference render, which every faster way must match pixel for
  // pixel: every pixel visits every piece with the reach test alone, in a
  // program that leaves no switch of the material out, instead of the tile
  // lists, each piece's tighter bound and the material's own program.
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
  GLuint RenderProgram() const {
    return (tileCulling_ ? render_ : reference_)[lastRow_].Program().GetGLID();
  }
  GLuint BoundsProgram() const { return boundsProgram_.Program().GetGLID(); }
  // Makes the next program build fail, once, to test the latch.
  void BreakProgramsForTest() { breakPrograms_ = true; }
  void SetClockForTest(float seconds) { clock_ = seconds; }

 private:
  bool BuildPrograms();
  PassProgram& RenderFor(int row);
  bool BuildRender(int row);
  void ReleasePrograms();
  bool MakeTextures();
  void ReleaseTextures();
  float Aspect() const;
  // The material row the frame draws, clamped to the table.
  int RowOf(const FrameContext& ctx) const;

  // Every debris program reads its inputs on the same units (the effect on
  // 0, the four state textures on 1 to 4, then its own), so a frame's passes
  // bind each texture once.
  PassProgram sim_;
  PassProgram atlasProgram_;
  PassProgram render_[kMaterialRows];     // one per material, built on first need
  PassProgram reference_[kMaterialRows];  // the same with every switch on, for checks
  PassProgram boundsProgram_;
  PassProgram tiles_;
  PassProgram copy_;
  int lastRow_ = 0;
  bool buildFailed_ = false;
  bool breakPrograms_ = false;

  int autoMaterial_ = 0;

  PoolHandle target_ = nullptr;
  bool prepared_ = false;  // SetUp() succeeded since the last Run()
  RenderTarget state_[4][2];
  RenderTarget atlas_[2];
  int current_ = 0;  // one index for all four state pairs and the atlas pair
  RenderTarget bounds_;  // each piece's extent on screen, 96 x 4, this frame's
  RenderTarget tileLists_;
  ffgl::VertexArray tileQuads_;  // no attributes: the render's and copy's vertex shader places the quads
  Size storedSize_{0, 0};
  std::uint32_t frameCounter_ = 0;
  float clock_ = 0.0f;
  bool tileCulling_ = true;
};

}  // namespace fx
