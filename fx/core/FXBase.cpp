#include "fx/core/FXBase.h"

#include "fx/core/ShaderAssembly.h"
#include "fx/gpu/Bindings.h"
#include "fx/gpu/Pass.h"
#include "fx/gpu/TextureUnits.h"

#include <algorithm>

namespace {

bool HasUsableInput(const ProcessOpenGLStruct* frame) {
  if (!frame || frame->numInputTextures == 0 || !frame->inputTextures || !frame->inputTextures[0])
    return false;
  const FFGLTextureStruct& input = *frame->inputTextures[0];
  // A zero-sized picture or allocation has nothing to read from.
  return input.Width != 0 && input.Height != 0 && input.HardwareWidth != 0 && input.HardwareHeight != 0;
}

float ShareOf(FFUInt32 picture, FFUInt32 allocated) {
  return std::min(1.0f, static_cast<float>(picture) / static_cast<float>(allocated));
}

}  // namespace

// ---- Construction and setup -------------------------------------------------

FXBase::FXBase() : clock_(fx::WallClockNanoseconds()) {
  SetMinInputs(1);
  SetMaxInputs(1);
  // The main pass draws into targets of the render size too; the frame block
  // sends the size of the one it draws into.
  TakeOverResolution();
}

FXBase::~FXBase() = default;

void FXBase::setup(std::string_view effectSource, bool studio3D, int autoMaterial, int maskPreset) {
  debrisConfig_.autoMaterial = fx::ClampAutoMaterial(autoMaterial);
  frameworkMotion_ = fx::WantsFrameworkMotion(Params());
  for (auto& param : fx::MakeCommonParams(frameworkMotion_, studio3D, maskPreset))
    AddParam(std::move(param));
  for (const auto& param : Params()) param->SetDisplayName(fx::DisplayNameFor(param->GetName()));
  // The table is fixed after setup, so the framework's parameters are found
  // by name once rather than every frame.
  params_ = fx::FindFrameworkParams(Params());

  genericInertia_ = fx::UsesGenericInertia(effectSource);
  SetFragmentShader(fx::AssembleMainProgram(effectSource, studio3D, frameworkMotion_));
  if (memoryConfig_.stateEnabled) memoryConfig_.stateFragmentCode = fx::AssembleStateVariant(effectSource);
  if (memoryConfig_.preEnabled) memoryConfig_.preFragmentCode = fx::AssemblePreVariant(effectSource);

  fields_.Configure(frameworkMotion_, genericInertia_, keepMotionField_ || fx::ReadsMotionField(effectSource));
  memory_.Configure(memoryConfig_);
  debris_.Configure(debrisConfig_);
}

void FXBase::EnableState(float scale, int passesPerFrame) {
  memoryConfig_.stateEnabled = true;
  memoryConfig_.stateScale = scale;
  memoryConfig_.statePasses = std::max(1, passesPerFrame);
}

void FXBase::EnablePre(float scale, int pixelCap, int fixedWidth, int fixedHeight) {
  memoryConfig_.preEnabled = true;
  memoryConfig_.preScale = scale;
  memoryConfig_.prePixelCap = pixelCap;
  memoryConfig_.preFixedSize = {fixedWidth, fixedHeight};
}

void FXBase::EnablePreColumns(int rows) {
  memoryConfig_.preEnabled = true;
  memoryConfig_.preColumnRows = std::max(1, rows);
}

void FXBase::EnableHistory(int frames, float scale, float intervalSeconds) {
  memoryConfig_.echoCount = std::clamp(frames, 0, 4);
  memoryConfig_.echoScale = scale;
  memoryConfig_.echoInterval = intervalSeconds;
}

void FXBase::Update() {
  clock_.Update(GetHostTime(), fx::DemoClockEnabled(), fx::WallClockNanoseconds());
  clockTime = clock_.Time();
  clockDeltaTime = clock_.DeltaTime();
  clockFrame = clock_.Frame();
}

// ---- GL set-up and clean-up -------------------------------------------------

FFResult FXBase::Init() {
  setupViewport_ = GetViewport();
  SetUpMainProgram();
  const fx::SubsystemSetup setup = SetupFor();
  if (!fields_.Init()) return FF_FAIL;
  if (!memory_.Init(setup) || !diagnostics_.Init(setup)) return FF_FAIL;
  return FF_SUCCESS;
}

fx::SubsystemSetup FXBase::SetupFor() {
  return {&Params(), setupViewport_, frameworkMotion_, genericInertia_};
}

// Samplers keep their unit in the program, so every one the table names is
// set here once, memory samplers included, and frames only bind textures.
void FXBase::SetUpMainProgram() {
  ffgl::ShaderProgram& program = MainShader();
  main_.Resolve(program);
  for (const fx::units::Sampler& sampler : fx::units::kMainSamplers)
    program.SetSamplerUnit(sampler.name, static_cast<GLint>(sampler.unit));
}

void FXBase::Clean() {
  fields_.Release();
  memory_.Release();
  debris_.Release();
  diagnostics_.Release();
  plainCopy_.Release();
  plainCopyFailed_ = false;
  fx::ReleasePooledTarget(offscreen_);
  offscreenSize_ = {0, 0};
  main_.Reset();
  frame_ = {};
}

// ---- The frame --------------------------------------------------------------

FFResult FXBase::Render(ProcessOpenGLStruct* frame) {
  if (!HasUsableInput(frame)) return FF_FAIL;
  const int rows = fx::FieldGridRows(setupViewport_.width, setupViewport_.height);
  if (!fields_.EnsureTargets(rows)) return FF_FAIL;

  BuildFrame(*frame->inputTextures[0], frame->HostFBO, rows);
  const fx::FrameContext& ctx = frame_;
  diagnostics_.FrameStart(ctx);

  // After each group the host's framebuffer and viewport are bound again
  // (only where the group changed them), so a group's timer and the next
  // group start from the host's target.
  diagnostics_.BeginGroup(fx::PassGroup::Stab, fields_.StabPlanned());
  fields_.RunStab(ctx);
  fx::RestoreHostTarget();

  diagnostics_.BeginGroup(fx::PassGroup::Fields);
  fields_.RunFields(ctx);
  fx::RestoreHostTarget();
  onFieldsDone();

  diagnostics_.BeginGroup(fx::PassGroup::Hist, memory_.HasHistory());
  memory_.RunHistory(ctx);
  fx::RestoreHostTarget();
  diagnostics_.BeginGroup(fx::PassGroup::Pre, memory_.HasPre());
  memory_.RunPre(ctx);
  fx::RestoreHostTarget();
  diagnostics_.BeginGroup(fx::PassGroup::State, memory_.HasState());
  memory_.RunState(ctx);
  fx::RestoreHostTarget();

  diagnostics_.BeginGroup(fx::PassGroup::Main);
  const fx::RenderTarget* target = nullptr;
  const MainTarget where = ChooseMainTarget(target);
  RunMainPass(where, target);

  diagnostics_.BeginGroup(fx::PassGroup::Blit, where == MainTarget::Offscreen);
  if (where == MainTarget::Offscreen) RunBlit();

  diagnostics_.BeginGroup(fx::PassGroup::Debris, where == MainTarget::Debris);
  if (where == MainTarget::Debris) debris_.Run(ctx);
  fx::EndFrameBindings();
  diagnostics_.FrameEnd(ctx);
  return FF_SUCCESS;
}

// Everything the frame is computed with, once: the one GL query of the
// frame (the viewport), geometry, clocks, parameter values and, decided from
// those, the fields' textures and steps. Only read after this.
void FXBase::BuildFrame(const FFGLTextureStruct& input, GLuint hostFramebuffer, int rows) {
  fx::FrameContext& ctx = frame_;
  ctx = {};
  ctx.hostInput = input.Handle;
  ctx.inputWidth = input.Width;
  ctx.inputHeight = input.Height;
  ctx.inputHardwareWidth = input.HardwareWidth;
  ctx.inputHardwareHeight = input.HardwareHeight;
  ctx.hostFramebuffer = hostFramebuffer;
  ctx.params = fx::ReadFrameParams(params_);
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  ctx.hostViewport = {viewport[0], viewport[1], viewport[2], viewport[3]};
  // The kit made the main program current before the frame.
  fx::BeginFrameBindings(hostFramebuffer, ctx.hostViewport, MainShader().GetGLID());

  const int width = viewport[2], height = viewport[3];
  ctx.renderScale = fx::RenderScale(static_cast<unsigned>(ctx.params.renderScale), width, height);
  ctx.scaled = fx::IsScaled(ctx.renderScale);
  ctx.renderSize = fx::RenderSize(width, height, ctx.renderScale);
  ctx.renderPixelX = static_cast<float>(width) / static_cast<float>(ctx.renderSize.width);
  ctx.renderPixelY = static_cast<float>(height) / static_cast<float>(ctx.renderSize.height);
  ctx.bigOutput = fx::IsBigOutput(genericInertia_, ctx.renderSize);
  ctx.rows = rows;
  ctx.texelX = fx::kFieldTexelX;
  ctx.texelY = 1.0f / static_cast<float>(rows);
  ctx.texelAspect = fx::FieldTexelAspect(setupViewport_.width, setupViewport_.height);
  ctx.maxUVx = ShareOf(input.Width, input.HardwareWidth);
  ctx.maxUVy = ShareOf(input.Height, input.HardwareHeight);

  ctx.hostTime = GetHostTime();
  ctx.kit = DefaultValues();
  ctx.beatClock = barClock_.Update(GetBarPhase());

  ctx.frameworkMotion = frameworkMotion_;
  ctx.genericInertia = genericInertia_;
  ctx.paramTable = &Params();
  ctx.quad = &Quad();

  fields_.Prepare(ctx).WriteInto(ctx);
}

// Debris takes the main pass into its own target; otherwise a scaled frame
// draws offscreen when it can, and everything else into the host's.
FXBase::MainTarget FXBase::ChooseMainTarget(const fx::RenderTarget*& target) {
  target = debris_.Prepare(frame_);
  if (target && target->IsValid()) return MainTarget::Debris;
  target = nullptr;
  if (!frame_.scaled) return MainTarget::Host;
  if (EnsurePlainCopy() &&
      fx::AcquirePooledTarget(offscreen_, frame_.renderSize.width, frame_.renderSize.height)) {
    offscreenSize_ = frame_.renderSize;
    target = &offscreen_->target;
    return MainTarget::Offscreen;
  }
  offscreenSize_ = {0, 0};
  return MainTarget::Host;
}

bool FXBase::EnsurePlainCopy() {
  if (!plainCopy_.IsReady() && !plainCopyFailed_) {
    if (fx::CompilePassProgram(plainCopy_, fx::PlainCopyFragmentShader()))
      plainCopy_.SetSamplerUnit("src", static_cast<GLint>(fx::units::kPassInput0));
    else
      plainCopyFailed_ = true;
  }
  return plainCopy_.IsReady();
}

void FXBase::RunMainPass(MainTarget where, const fx::RenderTarget* target) {
  const fx::FrameContext& ctx = frame_;
  if (target) {
    target->Clear();
    fx::BindFramebuffer(target->Framebuffer());
    fx::SetViewport(0, 0, static_cast<GLsizei>(target->Width()), static_cast<GLsizei>(target->Height()));
  }
  fx::UseProgram(MainShader().GetGLID());
  // Offscreen and debris targets are made at the render size; the host's
  // framebuffer is the output itself, of the kit's resolution.
  const bool atRenderSize = where != MainTarget::Host;
  if (atRenderSize)
    main_.SendFrame(ctx, static_cast<float>(target->Width()), static_cast<float>(target->Height()));
  else
    main_.SendFrame(ctx, ctx.kit.resolutionX, ctx.kit.resolutionY);
  main_.Set2f(fx::kRenderPixel, atRenderSize ? ctx.renderPixelX : 1.0f, atRenderSize ? ctx.renderPixelY : 1.0f);
  if (genericInertia_) main_.Set1f(fx::kInertiaPre, ctx.bigOutput ? 1.0f : 0.0f);

  // Units with nothing to show are bound to no texture, never left pointing
  // at whatever an earlier pass used. The frame's end unbinds them all.
  namespace units = fx::units;
  fx::BindTexture(units::kInput, ctx.currentInput);
  fx::BindTexture(units::kMaskField, ctx.maskField);
  fx::BindTexture(units::kMotionField, ctx.motionField);
  fx::BindTexture(units::kPhysField, ctx.physField);
  fx::BindTexture(units::kRevealField, ctx.revealField);
  fx::BindTexture(units::kInertiaField, ctx.inertiaField);
  memory_.Bind(main_);
  onBeforeMainDraw();
  fx::DrawQuad(Quad());
  onAfterMainDraw();
  fx::RestoreHostTarget();
}

void FXBase::RunBlit() {
  fx::UseProgram(plainCopy_.GetGLID());
  fx::BindTexture(fx::units::kPassInput0, offscreen_->target.Texture());
  fx::DrawQuad(Quad());
}
