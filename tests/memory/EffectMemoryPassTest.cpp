// The effect memory owner on its own, on a real GL 4.1 context with a frame
// context made by hand: what it builds at set-up, the sizes its passes make,
// and that clean-up forgets them so the next frame starts afresh.
#include "host/GLContext.h"
#include "host/GLStateSnapshot.h"
#include "host/HostGL.h"
#include "ffgl/ScreenQuad.h"
#include "ffgl/ShaderProgram.h"
#include "fx/core/CommonParams.h"
#include "fx/core/ShaderAssembly.h"
#include "fx/memory/EffectMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Gives both fxState and fxPre, so the state and pre variants built from it both compile; the main
// code's stateAt(...) * 0.0 reads the state without changing the colour.
constexpr const char* kSource =
    "vec4 fxState(vec2 uv) { return stateAt(uv) + vec4(1.0); }\n"
    "vec4 fxPre(vec2 uv) { return vec4(uv, 0.0, 1.0); }\n"
    "void main() { fragColor = srcPM(i_uv / maxUV) + stateAt(i_uv / maxUV) * 0.0; }\n";

// The suite shares one GL context. Each test gets a fresh screen quad and a 32 x 16 grey input
// texture, which match the viewport and render size the frame context reports.
class EffectMemoryPass : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The context is made before LoadHostGL is called, and both last for the whole suite.
    context_ = std::make_unique<ffglhost::GLContext>();
    ffglhost::LoadHostGL();
  }
  static void TearDownTestSuite() { context_.reset(); }

  void SetUp() override {
    context_->MakeCurrent();
    // Clears errors left over from earlier tests, so the glGetError check in TearDown sees only
    // this test's errors.
    ffglhost::DrainGLErrors();
    ASSERT_TRUE(quad_.Initialise());
    std::vector<std::uint8_t> grey(32 * 16 * 4, 128);
    glGenTextures(1, &input_);
    glBindTexture(GL_TEXTURE_2D, input_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey.data());
    // The default minifying filter wants mipmaps, and only level 0 exists, so the texture would be
    // incomplete without this line.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  void TearDown() override {
    glDeleteTextures(1, &input_);
    quad_.Release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  fx::SubsystemSetup SubsystemSetupFor() { return {&params_, {0, 0, 32, 16}, false, true}; }

  fx::FrameContext Frame(double time) const {
    fx::FrameContext ctx;
    ctx.hostViewport = {0, 0, 32, 16};
    ctx.renderSize = {32, 16};
    ctx.currentInput = input_;
    ctx.hostTime = time;
    ctx.paramTable = &params_;
    ctx.quad = &quad_;
    return ctx;
  }

  // One frame of the three groups; the frame puts the host's framebuffer
  // and viewport back after each, as FXBase does.
  void RunFrame(fx::EffectMemory& memory, double time) {
    // The snapshot is taken before the groups run. After the framebuffer and viewport are put
    // back, any other GL state a pass leaves changed shows up as a difference.
    const fx::FrameContext ctx = Frame(time);
    const auto before = ffglhost::GLStateSnapshot::Capture();
    memory.RunHistory(ctx);
    memory.RunPre(ctx);
    memory.RunState(ctx);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 32, 16);
    const auto differences = before.DifferencesTo(ffglhost::GLStateSnapshot::Capture());
    // gtest evaluates the streamed message only when the check fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(differences.empty()) << differences.front();
  }

  static std::unique_ptr<ffglhost::GLContext> context_;
  const fx::ParamList params_ = fx::MakeCommonParams(false, false, 2);
  ffgl::ScreenQuad quad_;
  GLuint input_ = 0;
};
std::unique_ptr<ffglhost::GLContext> EffectMemoryPass::context_;

// An empty configuration must build no shared programs and leave every size at 0 x 0, even after a
// frame.
TEST_F(EffectMemoryPass, WithEveryServiceOffNothingIsBuiltMadeOrBound) {
  fx::EffectMemory memory;
  memory.Configure({});
  const std::size_t programs = ffgl::SharedProgramCount();
  ASSERT_TRUE(memory.Init(SubsystemSetupFor()));
  EXPECT_EQ(ffgl::SharedProgramCount(), programs);
  // Matches the viewport that RunFrame restores, so the before and after snapshots agree.
  glViewport(0, 0, 32, 16);
  RunFrame(memory, 0.0);
  EXPECT_EQ(memory.StateSize(), (fx::Size{0, 0}));
  EXPECT_EQ(memory.EchoSize(), (fx::Size{0, 0}));
  EXPECT_EQ(memory.PreSize(), (fx::Size{0, 0}));
  memory.Release();
}

TEST_F(EffectMemoryPass, CleanUpForgetsEverySizeAndTheNextSetUpStartsAfresh) {
  fx::MemoryConfig config;
  config.stateEnabled = true;
  config.stateFragmentCode = fx::AssembleStateVariant(kSource);
  config.preEnabled = true;
  config.preFragmentCode = fx::AssemblePreVariant(kSource);
  config.echoCount = 2;
  fx::EffectMemory memory;
  memory.Configure(config);
  const std::size_t programs = ffgl::SharedProgramCount();
  // Two rounds on the same object show that Release drops the three programs and every size, so
  // the second Init builds them again from nothing.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(memory.Init(SubsystemSetupFor()));
    EXPECT_EQ(ffgl::SharedProgramCount(), programs + 3);
    glViewport(0, 0, 32, 16);
    RunFrame(memory, 5.0 + round);
    EXPECT_EQ(memory.StateSize(), (fx::Size{32, 16}));
    // Echoes come out at half of 32 x 16, while state and pre stay at full size.
    EXPECT_EQ(memory.EchoSize(), (fx::Size{16, 8}));
    EXPECT_EQ(memory.PreSize(), (fx::Size{32, 16}));
    memory.Release();
    EXPECT_EQ(ffgl::SharedProgramCount(), programs);
    EXPECT_EQ(memory.StateSize(), (fx::Size{0, 0}));
    EXPECT_EQ(memory.EchoSize(), (fx::Size{0, 0}));
    EXPECT_EQ(memory.PreSize(), (fx::Size{0, 0}));
  }
}

TEST_F(EffectMemoryPass, AVariantThatDoesNotBuildFailsTheSetUp) {
  fx::MemoryConfig config;
  config.preEnabled = true;
  config.preFragmentCode = fx::AssemblePreVariant("void main() { fragColor = vec4(1.0); }\n");  // no fxPre
  fx::EffectMemory memory;
  memory.Configure(config);
  EXPECT_FALSE(memory.Init(SubsystemSetupFor()));
  // Release is still called after a failed Init.
  memory.Release();
}

}  // namespace
