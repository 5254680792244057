/*
 * Drives the debris pieces. Prepare builds the programs, the pooled target the main pass then
 * draws into, and the piece textures; Run then simulates and renders once. Piece state lives in
 * four ping-pong pairs plus an atlas pair, and current_ marks the side that is read. The
 * simulation writes the other side, and the atlas capture reads those new states before the flip.
 * Render computes per-piece bounds and optional tile lists, then draws a copy and the pieces into
 * the host framebuffer. Any program build failure is latched until Release.
 */
#include "fx/debris/Debris.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace fx {

namespace {

// clock_ is wrapped below this value with fmod, so the render's ptime stays bounded however long
// the instance runs.
constexpr float kClockWrap = 4096.0f;

// Uniforms of each program, in the order its Compile declares them.
enum SimUniform : std::size_t {
  // These indices follow the uniform name list passed to the simulation's Compile; the two must be
  // reordered together.
  kUseMotion, kSimDt, kAmount, kInertia, kSeed, kStage, kSimAspect, kG, kTau, kInherit, kPop, kSpin,
  kSimLife, kSizeMin, kSizeMax, kSpawn, kDrip, kTurb, kSizeBy, kRest, kFric, kCollide, kFloor,
};
enum AtlasUniform : std::size_t { kAtlasAspect };
// The bounds and the render both read the reach library's uniforms: first,
// in this order, and set by SetReachUniforms.
enum ReachUniform : std::size_t {
  kReachAspect, kReachLastDt, kReachStretch, kReachExpand, kReachFlutA, kReachFlutW, kReachLife, kReachQuant,
  kReachTwinkle, kReachUniforms,
};
// The bounds program's own uniform comes right after the reach uniforms it shares with the render.
enum BoundsUniform : std::size_t { kBoundsShape = kReachUniforms };
enum TilesUniform : std::size_t { kTilesAspect, kTilesOutSize, kTilesTileSize };
enum CopyUniform : std::size_t { kCopyOrigin, kCopyOutSize, kCopyTileSize, kCopyQuadTiles, kCopyFullLoop };
enum RenderUniform : std::size_t {
  // The render's own uniforms likewise start after the shared reach block, matching
  // CompileRender's name list.
  kPtime = kReachUniforms, kAdditive, kRenderOrigin, kRenderOutSize, kRenderTileSize, kRenderQuadTiles, kFullLoop,
};

// Writes the nine shared reach uniforms from the material row, the aspect and the frame step;
// bounds and render both call it so their reach values agree.
void SetReachUniforms(PassProgram& program, const MaterialRow& row, float aspect, float dt) {
  program.Set1f(kReachAspect, aspect);
  program.Set1f(kReachLastDt, dt);
  program.Set1f(kReachStretch, row.mStretch);
  program.Set1f(kReachExpand, row.mExpand);
  program.Set1f(kReachFlutA, row.mFlutA);
  program.Set1f(kReachFlutW, row.mFlutW);
  program.Set1f(kReachLife, row.mLife);
  program.Set1f(kReachQuant, row.mQuant);
  program.Set1f(kReachTwinkle, row.mTwinkle);
}

// The effect on unit 0 and the state on 1 to 4 in every program (Debris.h);
// a program that reads fewer still declares them, so they stay in place.
// The reference render keeps every switch on.
bool CompileRender(PassProgram& program, const MaterialRow& row, bool reference) {
  // A reference build uses default-constructed switches instead of the row's. Samplers and
  // uniforms follow the order of the enums above.
  return program.Compile(DebrisRenderSource(row.mShape, reference ? RenderSwitches{} : SwitchesOf(row)),
                         {"fxTex", "s0Tex", "s1Tex", "s2Tex", "s3Tex", "atlasTex", "boundsTex", "tileTex"},
                         {"aspect", "lastDt", "mStretch", "mExpand", "mFlutA", "mFlutW", "mLife", "mQuant", "mTwinkle",
                          "ptime", "mAdditive", "origin", "outSize", "tileSize", "quadTiles", "fullLoop"},
                         DebrisTileVertexSource(false));
}

}  // namespace

bool Debris::BuildPrograms() {
  const auto sources = DebrisPassSources();
  // A set breakPrograms_ makes this one build count as failed and is cleared, so it affects a
  // single build only.
  const bool broken = breakPrograms_;
  breakPrograms_ = false;
  const bool built =
      !broken &&
      sim_.Compile(sources[kSimulationPass],
                   {"fxTex", "s0Tex", "s1Tex", "s2Tex", "s3Tex", "physTex", "fieldTex", "motionTex"},
                   {"useMotion", "dt", "amount", "inertia", "seed", "stage", "aspect", "mG", "mTau", "mInherit",
                    "mPop", "mSpin", "mLife", "mSizeMin", "mSizeMax", "mSpawn", "mDrip", "mTurb", "mSizeBy", "mRest",
                    "mFric", "mCollide", "mFloor"}) &&
      atlasProgram_.Compile(sources[kAtlasPass], {"fxTex", "s0Tex", "s1Tex", "s2Tex", "s3Tex", "prevAtlas"},
                            {"aspect"}) &&
      boundsProgram_.Compile(sources[kBoundsPass], {"fxTex", "s0Tex", "s1Tex", "s2Tex", "s3Tex"},
                             {"aspect", "lastDt", "mStretch", "mExpand", "mFlutA", "mFlutW", "mLife", "mQuant",
                              "mTwinkle", "mShape"}) &&
      tiles_.Compile(sources[kTilesPass], {"fxTex", "s0Tex", "s1Tex", "s2Tex", "s3Tex", "atlasTex", "boundsTex"},
                     {"aspect", "outSize", "tileSize"}) &&
      copy_.Compile(sources[kCopyPass], {"fxTex", "s0Tex", "s1Tex", "s2Tex", "s3Tex", "atlasTex", "boundsTex", "tileTex"},
                    {"origin", "outSize", "tileSize", "quadTiles", "fullLoop"}, DebrisTileVertexSource(true));
  // Any failed program releases them all and latches buildFailed_, which SetUp and BuildRender
  // check; only Release clears it.
  if (!built) {
    ReleasePrograms();
    buildFailed_ = true;
    return false;
  }
  return true;
}

// Tile culling chooses the per-row render programs; without it, the reference programs are used.
PassProgram& Debris::RenderFor(int row) { return tileCulling_ ? render_[row] : reference_[row]; }

bool Debris::BuildRender(int row) {
  PassProgram& program = RenderFor(row);
  if (program.IsReady()) return true;
  // Each material row's render program is compiled on first use. A failure releases every program,
  // shared ones included, and latches the failure.
  if (buildFailed_ || !CompileRender(program, MaterialTable()[static_cast<std::size_t>(row)], !tileCulling_)) {
    ReleasePrograms();
    buildFailed_ = true;
    return false;
  }
  return true;
}

void Debris::ReleasePrograms() {
  sim_.Release();
  atlasProgram_.Release();
  for (PassProgram& program : render_) program.Release();
  for (PassProgram& program : reference_) program.Release();
  boundsProgram_.Release();
  tiles_.Release();
  copy_.Release();
}

bool Debris::MakeTextures() {
  // Each state texture is kPieces texels by one row in full floats, one texel per piece; a failure
  // anywhere releases everything made so far.
  for (auto& pair : state_)
    for (RenderTarget& texture : pair)
      if (!texture.Create(kPieces, 1, GL_RGBA32F)) {
        ReleaseTextures();
        return false;
      }
  for (RenderTarget& texture : atlas_)
    if (!texture.Create(kAtlasWidth, kAtlasHeight, GL_RGBA8)) {
      ReleaseTextures();
      return false;
    }
  // Written whole by every render before anything reads it.
  if (!bounds_.Create(kPieces, 4, GL_RGBA32F)) {
    ReleaseTextures();
    return false;
  }
  // A vertex array with no buffers; Render supplies only a vertex count with it.
  tileQuads_ = ffgl::VertexArray::Generate();
  if (!tileQuads_) {
    ReleaseTextures();
    return false;
  }
  // All slots free, every tile transparent.
  for (auto& pair : state_)
    for (RenderTarget& texture : pair) texture.Clear();
  for (RenderTarget& texture : atlas_) texture.Clear();
  current_ = 0;
  return true;
}

void Debris::ReleaseTextures() {
  for (auto& pair : state_)
    for (RenderTarget& texture : pair) texture.Release();
  for (RenderTarget& texture : atlas_) texture.Release();
  bounds_.Release();
  tileLists_.Release();
  tileQuads_.Release();
  current_ = 0;
}

// Returns the target the main pass should draw into this frame, or null when debris is not wanted
// or set-up failed.
const RenderTarget* Debris::Prepare(const FrameContext& ctx) {
  if (!DebrisWanted(ctx.params.material, ctx.params.debris) || !SetUp(ctx.renderSize, RowOf(ctx)))
    return nullptr;
  return &Target();
}

int Debris::RowOf(const FrameContext& ctx) const {
  return std::clamp(ResolveMaterialRow(ctx.params.material, autoMaterial_), 0, kMaterialRows - 1);
}

bool Debris::SetUp(Size renderSize, int row) {
  // Cleared first, so any failed step below leaves Run doing nothing.
  prepared_ = false;
  if (renderSize.width <= 0 || renderSize.height <= 0 || buildFailed_) return false;
  if (!sim_.IsReady() && !BuildPrograms()) return false;
  if (!BuildRender(std::clamp(row, 0, kMaterialRows - 1))) return false;
  if (!AcquirePooledTarget(target_, renderSize.width, renderSize.height)) return false;
  // The piece textures are made only once, not per size change; only the pooled target follows the
  // render size.
  if (!HasStateTextures() && !MakeTextures()) return false;
  storedSize_ = renderSize;
  prepared_ = true;
  return true;
}

float Debris::Aspect() const {
  // Before any size is stored, the aspect falls back to 1.7778.
  if (storedSize_.height < 1) return 1.7778f;
  return static_cast<float>(storedSize_.width) / static_cast<float>(storedSize_.height);
}

void Debris::Run(const FrameContext& ctx) {
  // Run consumes prepared_, so each successful Prepare allows exactly one simulate-and-render.
  if (!prepared_ || !ctx.quad) return;
  Simulate(ctx);
  Render(ctx);
  prepared_ = false;
}

void Debris::Simulate(const FrameContext& ctx) {
  if (!sim_.IsReady() || !HasStateTextures() || target_ == nullptr || !ctx.quad) return;
  ++frameCounter_;
  clock_ = std::fmod(clock_ + ctx.frameStep, kClockWrap);
  // The seed cycles with the frame counter: counter 2 gives 2 × 0.61803 + 1 = 2.23606.
  const float seed = static_cast<float>(frameCounter_ % 9973u) * 0.61803f + 1.0f;
  const float aspect = Aspect();
  const MaterialRow& row = MaterialTable()[static_cast<std::size_t>(RowOf(ctx))];
  // Each stage writes its own texture on the next side while reading all four from the current
  // side, so stages in one frame never see each other's writes.
  const int next = 1 - current_;
  const GLuint fxTex = target_->target.Texture();
  // The motion field is 0 without framework motion.
  const bool useMotion = ctx.motionField != 0;
  const FrameParams& params = ctx.params;

  for (int stage = 0; stage < 4; ++stage) {
    sim_.Draw(state_[stage][next],
              {fxTex, state_[0][current_].Texture(), state_[1][current_].Texture(), state_[2][current_].Texture(),
               state_[3][current_].Texture(), ctx.physField, ctx.maskField,
               useMotion ? ctx.motionField : ctx.maskField},
              *ctx.quad, [&] {
                sim_.Set1f(kUseMotion, useMotion ? 1.0f : 0.0f);
                sim_.Set1f(kSimDt, ctx.frameStep);
                sim_.Set1f(kAmount, params.debris);
                sim_.Set1f(kInertia, params.inertia);
                sim_.Set1f(kSeed, seed);
                sim_.Set1f(kStage, static_cast<float>(stage));
                sim_.Set1f(kSimAspect, aspect);
                sim_.Set1f(kG, row.mG);
                sim_.Set1f(kTau, row.mTau);
                sim_.Set1f(kInherit, row.mInherit);
                sim_.Set1f(kPop, row.mPop);
                sim_.Set1f(kSpin, row.mSpin);
                sim_.Set1f(kSimLife, row.mLife);
                sim_.Set1f(kSizeMin, row.mSizeMin);
                sim_.Set1f(kSizeMax, row.mSizeMax);
                sim_.Set1f(kSpawn, row.mSpawn);
                sim_.Set1f(kDrip, row.mDrip);
                sim_.Set1f(kTurb, row.mTurb);
                sim_.Set1f(kSizeBy, row.mSizeBy);
                sim_.Set1f(kRest, row.mRest);
                sim_.Set1f(kFric, row.mFric);
                // The row's collision strength is scaled by the collide parameter.
                sim_.Set1f(kCollide, row.mCollide * params.collide);
                sim_.Set1f(kFloor, params.ground);
              });
  }
  // The capture reads the state just written, so it runs before the flip.
  atlasProgram_.Draw(atlas_[next],
                     {fxTex, state_[0][next].Texture(), state_[1][next].Texture(), state_[2][next].Texture(),
                      state_[3][next].Texture(), atlas_[current_].Texture()},
                     *ctx.quad, [&] { atlasProgram_.Set1f(kAtlasAspect, aspect); });
  // The flip makes this frame's states and atlas the ones Render reads.
  current_ = next;
}

void Debris::Render(const FrameContext& ctx) {
  if (!HasStateTextures() || target_ == nullptr || !ctx.quad) return;
  const ffgl::ScreenQuad& quad = *ctx.quad;
  const Viewport& viewport = ctx.hostViewport;
  // The viewport size is held at 1 or more, so the tile counts and output sizes below are never
  // zero.
  const int width = std::max(viewport.width, 1);
  const int height = std::max(viewport.height, 1);
  const auto outWidth = static_cast<float>(width);
  const auto outHeight = static_cast<float>(height);
  const auto originX = static_cast<float>(viewport.x);
  const auto originY = static_cast<float>(viewport.y);
  const float aspect = Aspect();
  const int rowIndex = RowOf(ctx);
  const MaterialRow& row = MaterialTable()[static_cast<std::size_t>(rowIndex)];
  const auto tileSize = static_cast<float>(kTileSize);
  if (!BuildRender(rowIndex)) return;
  lastRow_ = rowIndex;
  PassProgram& render = RenderFor(rowIndex);
  const GLuint fxTex = target_->target.Texture();
  const GLuint s0 = state_[0][current_].Texture(), s1 = state_[1][current_].Texture();
  const GLuint s2 = state_[2][current_].Texture(), s3 = state_[3][current_].Texture();
  const GLuint atlas = atlas_[current_].Texture();

  boundsProgram_.Draw(bounds_, {fxTex, s0, s1, s2, s3}, quad, [&] {
    SetReachUniforms(boundsProgram_, row, aspect, ctx.frameStep);
    boundsProgram_.Set1i(kBoundsShape, row.mShape);
  });

  // Rounded up, so a partial tile at the right or top edge still gets its own column or row.
  const auto columns = static_cast<GLuint>((width + kTileSize - 1) / kTileSize);
  const auto rows = static_cast<GLuint>((height + kTileSize - 1) / kTileSize);
  if (tileCulling_) {
    // Tile lists are remade only when the tile grid changes; a failed Create leaves them invalid,
    // which selects the full loop below.
    if (tileLists_.Width() != columns || tileLists_.Height() != rows) {
      tileLists_.Release();
      tileLists_.Create(columns, rows, GL_RGBA32F);
    }
    if (tileLists_.IsValid())
      tiles_.Draw(tileLists_, {fxTex, s0, s1, s2, s3, atlas, bounds_.Texture()}, quad, [&] {
        tiles_.Set1f(kTilesAspect, aspect);
        tiles_.Set2f(kTilesOutSize, outWidth, outHeight);
        tiles_.Set1f(kTilesTileSize, tileSize);
      });
  }
  // Without tile lists one quad over the viewport visits every piece at
  // every pixel: slower, same picture.
  const bool fullLoop = !tileCulling_ || !tileLists_.IsValid();

  // Each quad spans up to kQuadTiles tiles on each side, rounded up, and takes 6 vertices (two
  // triangles).
  const GLuint quadsAcross = (columns + kQuadTiles - 1) / kQuadTiles;
  const GLuint quadsUp = (rows + kQuadTiles - 1) / kQuadTiles;
  const GeneratedVertices quads{tileQuads_.Name(), static_cast<GLsizei>(6 * quadsAcross * quadsUp)};
  const auto quadTiles = static_cast<float>(kQuadTiles);
  const GLuint lists = fullLoop ? 0u : tileLists_.Texture();
  // The copy and the piece render draw into the host framebuffer and viewport with the same quads;
  // the pieces go second, over the copy.
  copy_.Draw(ctx.hostFramebuffer, viewport, {fxTex, s0, s1, s2, s3, atlas, bounds_.Texture(), lists}, quads, [&] {
    copy_.Set2f(kCopyOrigin, originX, originY);
    copy_.Set2f(kCopyOutSize, outWidth, outHeight);
    copy_.Set1f(kCopyTileSize, tileSize);
    copy_.Set1f(kCopyQuadTiles, quadTiles);
    copy_.Set1f(kCopyFullLoop, fullLoop ? 1.0f : 0.0f);
  });
  render.Draw(
      ctx.hostFramebuffer, viewport, {fxTex, s0, s1, s2, s3, atlas, bounds_.Texture(), lists}, quads,
      [&] {
        SetReachUniforms(render, row, aspect, ctx.frameStep);
        render.Set1f(kPtime, clock_);
        render.Set1f(kAdditive, row.mAdditive);
        render.Set2f(kRenderOrigin, originX, originY);
        render.Set2f(kRenderOutSize, outWidth, outHeight);
        render.Set1f(kRenderTileSize, tileSize);
        render.Set1f(kRenderQuadTiles, quadTiles);
        render.Set1f(kFullLoop, fullLoop ? 1.0f : 0.0f);
      });
}

void Debris::Release() {
  // Releasing also clears the build failure and the counters, so the next SetUp builds everything
  // afresh.
  ReleasePrograms();
  ReleaseTextures();
  ReleasePooledTarget(target_);
  storedSize_ = {0, 0};
  buildFailed_ = false;
  breakPrograms_ = false;
  prepared_ = false;
  frameCounter_ = 0;
  clock_ = 0.0f;
}

}  // namespace fx
