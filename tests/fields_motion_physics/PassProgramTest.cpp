// The pass program shape at its limits: every sampler reading its own
// texture, a uniform late in the declaration, a framebuffer with two colour
// attachments written by one draw, a viewport inside a larger target, and a
// declaration too large for it.
#include "tests/fields_motion_physics/FieldPassFixture.h"
#include "ffgl/GLObject.h"
#include "tests/support/TextSupport.h"
#include "fx/gpu/PassProgram.h"
#include "fx/gpu/RenderTarget.h"
#include "fx/gpu/UniformSet.h"

#include <string>
#include <vector>

namespace {

using namespace fieldtest;

constexpr int kWidth = 8;
constexpr int kHeight = 4;

// Eight inputs into two outputs: the first gets the red of inputs 0..3, the
// second the red of inputs 4..7; the second's alpha is the tenth uniform.
constexpr const char* kEightInOutTwo = R"(#version 410 core
in vec2 uv;
layout(location = 0) out vec4 first;
layout(location = 1) out vec4 second;
uniform sampler2D t0, t1, t2, t3, t4, t5, t6, t7;
uniform float u0, u1, u2, u3, u4, u5, u6, u7, u8, u9;
void main() {
  first = vec4(texture(t0, uv).r, texture(t1, uv).r, texture(t2, uv).r, texture(t3, uv).r);
  second = vec4(texture(t4, uv).r, texture(t5, uv).r, texture(t6, uv).r, texture(t7, uv).r + u9);
}
)";

class PassProgramTest : public FieldPassTest {
 protected:
  void SetUp() override {
    FieldPassTest::SetUp();
    ASSERT_TRUE(program_.Compile(kEightInOutTwo, {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7"},
                                 {"u0", "u1", "u2", "u3", "u4", "u5", "u6", "u7", "u8", "u9"}));
    inputs_.reserve(8);
    for (int i = 0; i < 8; ++i)
      inputs_.emplace_back(Picture(kWidth, kHeight, {0.1f * static_cast<float>(i + 1), 0, 0, 1}));
    for (fx::RenderTarget& target : targets_) {
      ASSERT_TRUE(target.Create(kWidth, kHeight, GL_RGBA32F));
      target.Clear();
    }
    pair_ = ffgl::Framebuffer::Generate();
    fx::ScopedFramebufferBinding binding(pair_.Name());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targets_[0].Texture(), 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, targets_[1].Texture(), 0);
    const GLenum buffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, buffers);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  }

  void TearDown() override {
    pair_.Release();
    for (fx::RenderTarget& target : targets_) target.Release();
    inputs_.clear();
    program_.Release();
    FieldPassTest::TearDown();
  }

  void Draw(const fx::Viewport& viewport) {
    Checked([&] {
      program_.Draw(pair_.Name(), viewport,
                    {inputs_[0].Name(), inputs_[1].Name(), inputs_[2].Name(), inputs_[3].Name(), inputs_[4].Name(),
                     inputs_[5].Name(), inputs_[6].Name(), inputs_[7].Name()},
                    Quad(), [&] { glUniform1f(program_[9], 0.25f); });
    });
  }

  fx::PassProgram program_;
  std::vector<InputTexture> inputs_;
  fx::RenderTarget targets_[2];
  ffgl::Framebuffer pair_;
};

TEST_F(PassProgramTest, OneDrawWritesBothAttachmentsEachSamplerReadingItsOwnTexture) {
  Draw({0, 0, kWidth, kHeight});
  const Picture first = ReadTexture(targets_[0].Texture());
  const Picture second = ReadTexture(targets_[1].Texture());
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(first.At(x, y)[c], 0.1f * static_cast<float>(c + 1));
        EXPECT_FLOAT_EQ(second.At(x, y)[c], 0.1f * static_cast<float>(c + 5) + (c == 3 ? 0.25f : 0.0f));
      }
    }
}

TEST_F(PassProgramTest, ADrawOverAViewportLeavesTheRestOfTheTargetAlone) {
  Draw({2, 1, 3, 2});
  const Picture first = ReadTexture(targets_[0].Texture());
  const Picture second = ReadTexture(targets_[1].Texture());
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_FLOAT_EQ(first.At(x, y)[0], inside ? 0.1f : 0.0f) << x << ", " << y;
      EXPECT_FLOAT_EQ(second.At(x, y)[0], inside ? 0.5f : 0.0f) << x << ", " << y;
    }
}

TEST_F(PassProgramTest, AnUnchangedValueIsNotSentAgainUnlessAnotherUserOfTheSharedProgramSentSince) {
  const auto drawWith = [&](fx::PassProgram& program, float u9) {
    Checked([&] {
      program.Draw(pair_.Name(), {0, 0, kWidth, kHeight},
                   {inputs_[0].Name(), inputs_[1].Name(), inputs_[2].Name(), inputs_[3].Name(), inputs_[4].Name(),
                    inputs_[5].Name(), inputs_[6].Name(), inputs_[7].Name()},
                   Quad(), [&] { program.Set1f(9, u9); });
    });
    return ReadTexture(targets_[1].Texture()).At(0, 0)[3];  // input 7's red (0.8) + u9
  };
  EXPECT_FLOAT_EQ(drawWith(program_, 0.25f), 1.05f);
  // Behind the program's back: an unchanged value sends nothing, so the
  // program keeps what was put there.
  glProgramUniform1f(program_.Program().GetGLID(), program_[9], 0.75f);
  EXPECT_FLOAT_EQ(drawWith(program_, 0.25f), 1.55f);
  EXPECT_FLOAT_EQ(drawWith(program_, 0.5f), 1.3f);

  // A second pass of the same sources shares the GL program and its values.
  fx::PassProgram other;
  ASSERT_TRUE(other.Compile(kEightInOutTwo, {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7"},
                            {"u0", "u1", "u2", "u3", "u4", "u5", "u6", "u7", "u8", "u9"}));
  ASSERT_EQ(other.Program().GetGLID(), program_.Program().GetGLID());
  EXPECT_FLOAT_EQ(drawWith(other, 0.125f), 0.925f);
  EXPECT_FLOAT_EQ(drawWith(program_, 0.5f), 1.3f) << "the first pass's value must be sent again";
  EXPECT_FLOAT_EQ(drawWith(other, 0.125f), 0.925f);
  other.Release();
}

// Two sets writing through one program object (as the kit's uniforms and
// the frame block do on the main program) leave each other's values
// trusted; a user of another object on the same GL program makes both send
// again.
TEST_F(PassProgramTest, SetsSharingAProgramObjectTrustEachOtherButNotAnotherObject) {
  constexpr const char* kTwo =
      "#version 410 core\nout vec4 colour;\nuniform float a, b;\nvoid main() { colour = vec4(a, b, 0.0, 1.0); }\n";
  ffgl::ShaderProgram own, foreign;
  ASSERT_TRUE(fx::CompilePassProgram(own, kTwo));
  ASSERT_TRUE(fx::CompilePassProgram(foreign, kTwo));
  ASSERT_EQ(own.GetGLID(), foreign.GetGLID());
  fx::UniformSet first, second, other;
  ASSERT_TRUE(first.Resolve(own, {"a"}));
  ASSERT_TRUE(second.Resolve(own, {"b"}));
  ASSERT_TRUE(other.Resolve(foreign, {"a"}));
  const GLint a = first[0], b = second[0];
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  const auto value = [&](GLint at) {
    GLfloat read = -1.0f;
    glGetUniformfv(own.GetGLID(), at, &read);
    return read;
  };
  own.Use();
  first.Set1f(0, 0.25f);
  second.Set1f(0, 0.5f);
  EXPECT_FLOAT_EQ(value(a), 0.25f);
  EXPECT_FLOAT_EQ(value(b), 0.5f);
  // Behind their backs: unchanged values send nothing, whichever set sent last.
  glProgramUniform1f(own.GetGLID(), a, 0.75f);
  glProgramUniform1f(own.GetGLID(), b, 0.75f);
  second.Set1f(0, 0.5f);
  first.Set1f(0, 0.25f);
  EXPECT_FLOAT_EQ(value(a), 0.75f);
  EXPECT_FLOAT_EQ(value(b), 0.75f);
  // The other object's user sends: both sets send everything again.
  other.Set1f(0, 0.125f);
  EXPECT_FLOAT_EQ(value(a), 0.125f);
  first.Set1f(0, 0.25f);
  second.Set1f(0, 0.5f);
  EXPECT_FLOAT_EQ(value(a), 0.25f);
  EXPECT_FLOAT_EQ(value(b), 0.5f);
  glUseProgram(0);
  own.Release();
  foreign.Release();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PassProgramTest, DeclaringMoreSamplersThanItHoldsFailsAndKeepsNothing) {
  const kyvitest::HostLogCapture capture;
  const bool built = program_.Compile(kEightInOutTwo, {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8"}, {"u9"});
  EXPECT_FALSE(built);
  EXPECT_FALSE(program_.IsReady());
  EXPECT_EQ(program_[0], -1);
  EXPECT_NE(capture.Log().find("more samplers or uniforms"), std::string::npos) << capture.Log();
}

}  // namespace
