// The pre-pass through the host: its size against the render size, what its
// variant draws and is given, its binding to the main program, and the clamp
// of its output.
#include "tests/memory/MemoryHostFixture.h"

namespace memorytest {
namespace {

const Rgba8 kRed = {153, 0, 0, 255};  // red 0.6

class PrePassTest : public MemoryHostTest {};

TEST_F(PrePassTest, PrePassHoldsItsVariantAtItsSizeAndIsBoundToTheMainProgram) {
  const struct {
    const char* probe;
    int width, height;
    int preWidth, preHeight;
    GLenum format;
  } cases[] = {
      {kProbePre, 64, 48, 64, 48, GL_RGBA16F},        // short renders at full size
      {kProbePre, 800, 600, 800, 600, GL_RGBA16F},
      {kProbePre, 1920, 1080, 1280, 720, GL_RGBA16F},  // scale 0.5 raised to 720 lines
      {kProbeAll, 64, 48, 7, 5, GL_RGBA32F},          // fixed size, full floats
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    ProbeSession probe(HostGL(), c.probe, c.width, c.height);
    probe.instance.SetParameter("Show", 2.0f);  // the main program shows the pre-pass
    const Image output = Frame(probe.instance, kyvitest::SolidImage(c.width, c.height, kRed), 0.0);
    const MemoryCapture pre = probe.access.Pre();
    ASSERT_EQ(pre.width, c.preWidth);
    ASSERT_EQ(pre.height, c.preHeight);
    EXPECT_EQ(pre.format, static_cast<int>(c.format));
    EXPECT_NE(probe.access.PreTexture(), 0u);
    EXPECT_FLOAT_EQ(probe.access.PreTexel()[0], 1.0f / static_cast<float>(c.preWidth));
    EXPECT_FLOAT_EQ(probe.access.PreTexel()[1], 1.0f / static_cast<float>(c.preHeight));
    // Each texel holds its own centre in uv, the input's red and 1.
    const float tolerance = c.format == GL_RGBA32F ? 1e-6f : 1e-3f;
    for (const int x : {0, c.preWidth / 3, c.preWidth - 1})
      for (const int y : {0, c.preHeight / 2, c.preHeight - 1}) {
        const auto texel = pre.At(x, y);
        EXPECT_NEAR(texel[0], (static_cast<float>(x) + 0.5f) / static_cast<float>(c.preWidth), tolerance) << x << ", " << y;
        EXPECT_NEAR(texel[1], (static_cast<float>(y) + 0.5f) / static_cast<float>(c.preHeight), tolerance) << x << ", " << y;
        EXPECT_NEAR(texel[2], 0.6f, tolerance);
        EXPECT_EQ(texel[3], 1.0f);
      }
    if (c.preWidth == c.width) {
      // Same size: the picture the host gets is the pre-pass itself.
      const int x = c.width / 4, y = c.height / 3;
      EXPECT_NEAR(output.At(x, y)[0], (x + 0.5) / c.width * 255.0, 1.0);
      EXPECT_NEAR(output.At(x, y)[1], (y + 0.5) / c.height * 255.0, 1.0);
      EXPECT_NEAR(output.At(x, y)[2], 153, 1);
    }
  }
}

// The table's texels are the bottom rows of the render: each holds the uv
// the main pass has at that pixel (in full floats), at every render scale.
TEST_F(PrePassTest, AColumnTableIsTheRenderWideAndHoldsTheMainPassUvOfItsBottomRows) {
  const struct {
    float renderScale;  // option index
    int width, height;  // the render size
  } cases[] = {{1.0f, 64, 48}, {3.0f, 32, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    ProbeSession probe(HostGL(), kProbeColumns, 64, 48);
    probe.instance.SetParameter("Render_Scale", c.renderScale);
    Frame(probe.instance, kyvitest::SolidImage(64, 48, kRed), 0.0);
    const MemoryCapture pre = probe.access.Pre();
    ASSERT_EQ(pre.width, c.width);
    ASSERT_EQ(pre.height, 5);
    EXPECT_EQ(pre.format, static_cast<int>(GL_RGBA32F));
    for (const int x : {0, c.width / 3, c.width - 1})
      for (const int y : {0, 4}) {
        const auto texel = pre.At(x, y);
        EXPECT_NEAR(texel[0], (static_cast<float>(x) + 0.5f) / static_cast<float>(c.width), 1e-6f) << x << ", " << y;
        EXPECT_NEAR(texel[1], (static_cast<float>(y) + 0.5f) / static_cast<float>(c.height), 1e-6f) << x << ", " << y;
        EXPECT_NEAR(texel[2], 0.6f, 1e-6f);
      }
  }
}

TEST_F(PrePassTest, PreVariantSeesTheRenderSizeAndItsTexel) {
  ProbeSession probe(HostGL(), kProbePre, 64, 48);
  probe.instance.SetParameter("Mode", 3.0f);          // writes (resolution, preTexel x 1000)
  probe.instance.SetParameter("Render_Scale", 3.0f);  // 50 %: render size 32 x 24
  Frame(probe.instance, kyvitest::SolidImage(64, 48, kRed), 0.0);
  const MemoryCapture pre = probe.access.Pre();
  ASSERT_EQ(pre.width, 32);
  ASSERT_EQ(pre.height, 24);
  const auto texel = pre.At(3, 4);
  EXPECT_EQ(texel[0], 32.0f);
  EXPECT_EQ(texel[1], 24.0f);
  EXPECT_NEAR(texel[2], 1000.0f / 32.0f, HalfStep(1000.0f / 32.0f));
  EXPECT_NEAR(texel[3], 1000.0f / 24.0f, HalfStep(1000.0f / 24.0f));
}

TEST_F(PrePassTest, PreOutputIsClampedToPlusMinus65000) {
  const struct {
    const char* probe;
    float limit;
  } cases[] = {{kProbePre, AsHalf(65000.0f)}, {kProbeAll, 65000.0f}};
  for (const auto& c : cases) {
    ProbeSession probe(HostGL(), c.probe, 64, 48);
    probe.instance.SetParameter("Mode", 2.0f);  // writes (-1e6, 1e6, -0.25, 7e4)
    Frame(probe.instance, kyvitest::SolidImage(64, 48, kRed), 0.0);
    const auto texel = probe.access.Pre().At(0, 0);
    EXPECT_EQ(texel[0], -c.limit);
    EXPECT_EQ(texel[1], c.limit);
    EXPECT_EQ(texel[2], -0.25f);
    EXPECT_EQ(texel[3], c.limit);
  }
}

}  // namespace
}  // namespace memorytest
