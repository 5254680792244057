#include "fx/debris/Debris.h"

#include "fx/gpu/Pass.h"
#include "kyvi_fx_glsl.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace fx {

namespace {

constexpr float kClockWrap = 4096.0f;

std::string Assemble(std::initializer_list<std::string_view> parts) {
  std::string source = "#version 410 core\n";
  for (std::string_view part : parts) source.append(part);
  return source;
}

void BindUnits(std::initializer_list<PassTexture> textures) {
  for (const PassTexture& input : textures) BindTexture(input.unit, input.texture);
}

void UnbindUnits(std::initializer_list<PassTexture> textures) {
  for (const PassTexture& input : textures) BindTexture(input.unit, 0);
  // Inside a frame the tracked bindings put unit 0 back at the frame's end; a
  // raw switch here would leave them believing another unit is active.
  if (!InFrame()) glActiveTexture(GL_TEXTURE0);
}

}  // namespace

std::array<std::string, 3> DebrisPassSources() {
  return {Assemble({debrisglsl::debris_hash, debrisglsl::debris_sim}), Assemble({debrisglsl::debris_atlas}),
          Assemble({debrisglsl::debris_reach, debrisglsl::debris_tiles})};
}

std::string DebrisRenderSource(int shape) {
  const std::string define = "#define SHAPE " + std::to_string(std::clamp(shape, 0, 8)) + "\n";
  return Assemble({define, debrisglsl::debris_hash, debrisglsl::debris_reach, debrisglsl::debris_render});
}

bool Debris::BuildPrograms() {
  const std::array<std::string, 3> sources = DebrisPassSources();
  const bool broken = breakPrograms_;
  breakPrograms_ = false;
  const bool built = !broken && CompilePassProgram(sim_, sources[0]) &&
                     CompilePassProgram(atlasProgram_, sources[1]) && CompilePassProgram(tiles_, sources[2]);
  if (!built) {
    ReleasePrograms();
    buildFailed_ = true;
    return false;
  }
  const char* simSamplers[] = {"fxTex", "s0Tex", "s1Tex", "s2Tex", "s3Tex", "physTex", "fieldTex", "motionTex"};
  for (GLint unit = 0; unit < 8; ++unit) SetSamplerUnit(sim_, simSamplers[unit], unit);
  SimAt& s = simAt_;
  s = {sim_.Location("useMotion"), sim_.Location("dt"), sim_.Location("amount"), sim_.Location("inertia"),
       sim_.Location("seed"), sim_.Location("stage"), sim_.Location("aspect"), sim_.Location("mG"),
       sim_.Location("mTau"), sim_.Location("mInherit"), sim_.Location("mPop"), sim_.Location("mSpin"),
       sim_.Location("mLife"), sim_.Location("mSizeMin"), sim_.Location("mSizeMax"), sim_.Location("mSpawn"),
       sim_.Location("mDrip"), sim_.Location("mTurb"), sim_.Location("mSizeBy"), sim_.Location("mRest"),
       sim_.Location("mFric"), sim_.Location("mCollide"), sim_.Location("mFloor")};

  const char* atlasSamplers[] = {"fxTex", "prevAtlas", "s0Tex", "s2Tex"};
  for (GLint unit = 0; unit < 4; ++unit) SetSamplerUnit(atlasProgram_, atlasSamplers[unit], unit);
  atlasAspectAt_ = atlasProgram_.Location("aspect");

  const char* tileSamplers[] = {"s0Tex", "s1Tex", "s2Tex", "s3Tex"};
  for (GLint unit = 0; unit < 4; ++unit) SetSamplerUnit(tiles_, tileSamplers[unit], unit);
  tilesAt_ = {tiles_.Location("aspect"),  tiles_.Location("lastDt"),  tiles_.Location("mStretch"),
              tiles_.Location("mExpand"), tiles_.Location("mFlutA"), tiles_.Location("outSize"),
              tiles_.Location("tileSize")};
  return true;
}

bool Debris::BuildRender(int shape) {
  ffgl::ShaderProgram& program = render_[shape];
  if (program.IsReady()) return true;
  if (buildFailed_ || !CompilePassProgram(program, DebrisRenderSource(shape))) {
    ReleasePrograms();
    buildFailed_ = true;
    return false;
  }
  const char* renderSamplers[] = {"fxTex", "atlasTex", "s0Tex", "s1Tex", "s2Tex", "s3Tex", "tileTex"};
  for (GLint unit = 0; unit < 7; ++unit) SetSamplerUnit(program, renderSamplers[unit], unit);
  RenderAt& r = renderAt_[shape];
  r = {program.Location("aspect"),   program.Location("ptime"),     program.Location("lastDt"),
       program.Location("outSize"),  program.Location("tileSize"),  program.Location("fullLoop"),
       program.Location("mLife"),    program.Location("mStretch"),  program.Location("mExpand"),
       program.Location("mTwinkle"), program.Location("mAdditive"), program.Location("mQuant"),
       program.Location("mFlutA"),   program.Location("mFlutW"),    program.Location("mShape")};
  return true;
}

void Debris::ReleasePrograms() {
  sim_.Release();
  atlasProgram_.Release();
  for (ffgl::ShaderProgram& program : render_) program.Release();
  tiles_.Release();
}

bool Debris::MakeTextures() {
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
  tileLists_.Release();
  current_ = 0;
}

bool Debris::Init(const SubsystemSetup& setup) {
  collide_ = nullptr;
  ground_ = nullptr;
  if (setup.paramTable == nullptr) return true;
  for (const auto& param : *setup.paramTable) {
    if (param->GetName() == "Collide") collide_ = param.get();
    if (param->GetName() == "Ground") ground_ = param.get();
  }
  return true;
}

const RenderTarget* Debris::Prepare(const FrameContext& ctx, Size renderSize) {
  if (!DebrisWanted(ctx.params.material, ctx.params.debris) ||
      !SetUp(renderSize, ResolveMaterialRow(ctx.params.material, autoMaterial_)))
    return nullptr;
  return &Target();
}

void Debris::Run(const FrameContext& ctx) {
  DebrisFrame frame;
  frame.physTex = ctx.physField;
  frame.fieldTex = ctx.maskField;
  frame.motionTex = ctx.frameworkMotion ? ctx.motionField : 0u;
  frame.dt = ctx.frameStep;
  frame.amount = ctx.params.debris;
  frame.inertia = ctx.params.inertia;
  frame.collide = collide_ ? collide_->GetValue() : 1.0f;
  frame.ground = ground_ ? ground_->GetValue() : 1.0f;
  frame.row = ResolveMaterialRow(ctx.params.material, autoMaterial_);
  frame.framebuffer = ctx.hostFramebuffer;
  frame.viewport[0] = ctx.hostViewport.x;
  frame.viewport[1] = ctx.hostViewport.y;
  frame.viewport[2] = ctx.hostViewport.width;
  frame.viewport[3] = ctx.hostViewport.height;
  if (ctx.quad) Run(frame, *ctx.quad);
}

bool Debris::SetUp(Size renderSize, int row) {
  prepared_ = false;
  if (renderSize.width <= 0 || renderSize.height <= 0 || buildFailed_) return false;
  if (!sim_.IsReady() && !BuildPrograms()) return false;
  const int shape = MaterialTable()[static_cast<std::size_t>(std::clamp(row, 0, kMaterialRows - 1))].mShape;
  if (!BuildRender(std::clamp(shape, 0, kShapes - 1))) return false;
  if (!AcquirePooledTarget(target_, renderSize.width, renderSize.height)) return false;
  if (!HasStateTextures() && !MakeTextures()) return false;
  storedSize_ = renderSize;
  prepared_ = true;
  return true;
}

float Debris::Aspect() const {
  if (storedSize_.height < 1) return 1.7778f;
  return static_cast<float>(storedSize_.width) / static_cast<float>(storedSize_.height);
}

void Debris::Run(const DebrisFrame& frame, const ffgl::ScreenQuad& quad) {
  if (!prepared_) return;
  Simulate(frame, quad);
  Render(frame, quad);
  prepared_ = false;
}

void Debris::Simulate(const DebrisFrame& frame, const ffgl::ScreenQuad& quad) {
  if (!sim_.IsReady() || !HasStateTextures() || target_ == nullptr) return;
  ++frameCounter_;
  clock_ = std::fmod(clock_ + frame.dt, kClockWrap);
  const float seed = static_cast<float>(frameCounter_ % 9973u) * 0.61803f + 1.0f;
  const float aspect = Aspect();
  const MaterialRow& row = MaterialTable()[static_cast<std::size_t>(std::clamp(frame.row, 0, kMaterialRows - 1))];
  const int next = 1 - current_;
  const GLuint fxTex = target_->target.Texture();
  const bool useMotion = frame.motionTex != 0;

  for (int stage = 0; stage < 4; ++stage) {
    DrawPass(state_[stage][next], sim_,
             {{0, fxTex},
              {1, state_[0][current_].Texture()},
              {2, state_[1][current_].Texture()},
              {3, state_[2][current_].Texture()},
              {4, state_[3][current_].Texture()},
              {5, frame.physTex},
              {6, frame.fieldTex},
              {7, useMotion ? frame.motionTex : frame.fieldTex}},
             quad, [&] {
               const SimAt& s = simAt_;
               glUniform1f(s.useMotion, useMotion ? 1.0f : 0.0f);
               glUniform1f(s.dt, frame.dt);
               glUniform1f(s.amount, frame.amount);
               glUniform1f(s.inertia, frame.inertia);
               glUniform1f(s.seed, seed);
               glUniform1f(s.stage, static_cast<float>(stage));
               glUniform1f(s.aspect, aspect);
               glUniform1f(s.mG, row.mG);
               glUniform1f(s.mTau, row.mTau);
               glUniform1f(s.mInherit, row.mInherit);
               glUniform1f(s.mPop, row.mPop);
               glUniform1f(s.mSpin, row.mSpin);
               glUniform1f(s.mLife, row.mLife);
               glUniform1f(s.mSizeMin, row.mSizeMin);
               glUniform1f(s.mSizeMax, row.mSizeMax);
               glUniform1f(s.mSpawn, row.mSpawn);
               glUniform1f(s.mDrip, row.mDrip);
               glUniform1f(s.mTurb, row.mTurb);
               glUniform1f(s.mSizeBy, row.mSizeBy);
               glUniform1f(s.mRest, row.mRest);
               glUniform1f(s.mFric, row.mFric);
               glUniform1f(s.mCollide, row.mCollide * frame.collide);
               glUniform1f(s.mFloor, frame.ground);
             });
  }
  // The capture reads the state just written, so it runs before the flip.
  DrawPass(atlas_[next], atlasProgram_,
           {{0, fxTex}, {1, atlas_[current_].Texture()}, {2, state_[0][next].Texture()}, {3, state_[2][next].Texture()}},
           quad, [&] { glUniform1f(atlasAspectAt_, aspect); });
  current_ = next;
}

void Debris::Render(const DebrisFrame& frame, const ffgl::ScreenQuad& quad) {
  if (!HasStateTextures() || target_ == nullptr) return;
  const int width = std::max(frame.viewport[2], 1);
  const int height = std::max(frame.viewport[3], 1);
  const float aspect = Aspect();
  const MaterialRow& row = MaterialTable()[static_cast<std::size_t>(std::clamp(frame.row, 0, kMaterialRows - 1))];
  const auto tileSize = static_cast<float>(kTileSize);
  const int shape = std::clamp(row.mShape, 0, kShapes - 1);
  if (!BuildRender(shape)) return;
  lastShape_ = shape;
  const ffgl::ShaderProgram& render = render_[shape];

  if (tileCulling_) {
    const auto columns = static_cast<GLuint>((width + kTileSize - 1) / kTileSize);
    const auto rows = static_cast<GLuint>((height + kTileSize - 1) / kTileSize);
    if (tileLists_.Width() != columns || tileLists_.Height() != rows) {
      tileLists_.Release();
      tileLists_.Create(columns, rows, GL_RGBA32F);
    }
    if (tileLists_.IsValid() && tiles_.IsReady()) {
      DrawPass(tileLists_, tiles_,
               {{0, state_[0][current_].Texture()},
                {1, state_[1][current_].Texture()},
                {2, state_[2][current_].Texture()},
                {3, state_[3][current_].Texture()}},
               quad, [&] {
                 const TilesAt& t = tilesAt_;
                 glUniform1f(t.aspect, aspect);
                 glUniform1f(t.lastDt, frame.dt);
                 glUniform1f(t.mStretch, row.mStretch);
                 glUniform1f(t.mExpand, row.mExpand);
                 glUniform1f(t.mFlutA, row.mFlutA);
                 glUniform2f(t.outSize, static_cast<float>(width), static_cast<float>(height));
                 glUniform1f(t.tileSize, tileSize);
               });
    }
  }
  // Without tile lists every pixel visits every piece: slower, same picture.
  const bool fullLoop = !tileCulling_ || !tileLists_.IsValid() || !tiles_.IsReady();

  BindFramebuffer(frame.framebuffer);
  SetViewport(frame.viewport[0], frame.viewport[1], frame.viewport[2], frame.viewport[3]);
  UseProgram(render.GetGLID());
  const std::initializer_list<PassTexture> textures = {{0, target_->target.Texture()},
                                                       {1, atlas_[current_].Texture()},
                                                       {2, state_[0][current_].Texture()},
                                                       {3, state_[1][current_].Texture()},
                                                       {4, state_[2][current_].Texture()},
                                                       {5, state_[3][current_].Texture()},
                                                       {6, fullLoop ? 0u : tileLists_.Texture()}};
  BindUnits(textures);
  const RenderAt& r = renderAt_[shape];
  glUniform1f(r.aspect, aspect);
  glUniform1f(r.ptime, clock_);
  glUniform1f(r.lastDt, frame.dt);
  glUniform2f(r.outSize, static_cast<float>(width), static_cast<float>(height));
  glUniform1f(r.tileSize, tileSize);
  glUniform1f(r.fullLoop, fullLoop ? 1.0f : 0.0f);
  glUniform1f(r.mLife, row.mLife);
  glUniform1f(r.mStretch, row.mStretch);
  glUniform1f(r.mExpand, row.mExpand);
  glUniform1f(r.mTwinkle, row.mTwinkle);
  glUniform1f(r.mAdditive, row.mAdditive);
  glUniform1f(r.mQuant, row.mQuant);
  glUniform1f(r.mFlutA, row.mFlutA);
  glUniform1f(r.mFlutW, row.mFlutW);
  glUniform1i(r.mShape, row.mShape);
  DrawQuad(quad);
  UnbindUnits(textures);
  UseProgram(0);
}

void Debris::Release() {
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
