// Whole frames of the framework through the headless host: what reaches the
// host's framebuffer, and the fields the passes leave for the effect.
#include "tests/support/FieldProbeAccess.h"
#include "ffgl/GL.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace {

using ffglhost::Image;
using ffglhost::Rgba8;

using Pipeline = kyvitest::HostTest;

// Left half an opaque grey figure, right half transparent.
Image HalfKeyed(int width, int height, std::uint8_t grey = 0) {
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width / 2; ++x) image.Set(x, y, {grey, grey, grey, 255});
  return image;
}

bool HasLinePixel(const Image& image, int column) {
  for (int y = 0; y < image.height; ++y)
    if (image.At(column, y)[0] > 128) return true;
  return false;
}

TEST_F(Pipeline, FramesWithoutAUsableInputFailAndDrawNothing) {
  ffglhost::PluginLibrary library(kyvitest::QuorvelinPath());
  ffglhost::PluginInstance instance(library, HostGL(), 32, 32);
  ffglhost::FrameSettings settings;
  settings.clearColour = {0.25f, 0.5f, 0.75f, 1.0f};
  const Image untouched(32, 32, {64, 128, 191, 255});
  for (const auto& inputs : {std::vector<FFGLTextureStruct>{},
                             std::vector<FFGLTextureStruct>{{0, 32, 32, 32, instance.InputTextureName()}},
                             std::vector<FFGLTextureStruct>{{32, 32, 32, 0, instance.InputTextureName()}}}) {
    const ffglhost::FrameResult result = instance.ProcessTextures(inputs, settings);
    EXPECT_EQ(result.result, FF_FAIL);
    EXPECT_TRUE(kyvitest::ImagesNear(result.output, untouched, 1));
    EXPECT_TRUE(result.report.Clean()) << result.report.Summary();
  }
}

// Instances of one effect in one context share its GL programs, and a
// program holds one set of uniform values: each instance must still draw
// with its own settings when they take turns.
TEST_F(Pipeline, TwoInstancesTakingTurnsEachDrawWithTheirOwnSettings) {
  ffglhost::PluginLibrary library(kyvitest::QuorvelinPath());
  ffglhost::PluginInstance few(library, HostGL(), 64, 64);
  ffglhost::PluginInstance many(library, HostGL(), 64, 64);
  few.SetParameter("Lines", 12.0f);
  many.SetParameter("Lines", 40.0f);
  const Image input = HalfKeyed(64, 64, 200);
  const Image fewAlone = Frame(few, input);
  const Image manyAlone = Frame(many, input);
  ASSERT_FALSE(kyvitest::ImagesNear(fewAlone, manyAlone, 8));
  for (int turn = 0; turn < 2; ++turn) {
    EXPECT_TRUE(kyvitest::ImagesNear(Frame(few, input), fewAlone, 1)) << "turn " << turn;
    EXPECT_TRUE(kyvitest::ImagesNear(Frame(many, input), manyAlone, 1)) << "turn " << turn;
  }
}

TEST_F(Pipeline, LinesStayInsideTheWideMaskOfAPerson) {
  ffglhost::PluginLibrary library(kyvitest::QuorvelinPath());
  ffglhost::PluginInstance instance(library, HostGL(), 192, 96);
  instance.SetParameterText("Scope", "Person");
  instance.SetParameter("Lines", 20.0f);
  const Image input = HalfKeyed(192, 96);
  Image output;
  for (int frame = 0; frame < 3; ++frame) output = Frame(instance, input, frame / 60.0);
  EXPECT_TRUE(HasLinePixel(output, 10));
  EXPECT_TRUE(HasLinePixel(output, 80));
  EXPECT_FALSE(HasLinePixel(output, 180));

  instance.SetParameterText("Scope", "Full Frame");
  output = Frame(instance, input, 3 / 60.0);
  EXPECT_TRUE(HasLinePixel(output, 180));
}

TEST_F(Pipeline, RendersAgainAfterCleanUpAndNewSetUp) {
  ffglhost::PluginLibrary library(kyvitest::QuorvelinPath());
  const Image input = kyvitest::PatternImage(48, 32);
  Image first;
  {
    ffglhost::PluginInstance instance(library, HostGL(), 48, 32);
    first = Frame(instance, input);
  }
  ffglhost::PluginInstance again(library, HostGL(), 48, 32);
  EXPECT_TRUE(kyvitest::ImagesNear(Frame(again, input), first, 0));
}

// Every GL object name alive in the current context, by kind. Names are
// handed out from 1 upwards and reused, so a scan of the low range sees
// everything a few instances make.
std::map<std::string, std::set<GLuint>> LiveGLObjects() {
  struct Kind {
    const char* name;
    GLboolean (*is)(GLuint);
  };
  const Kind kinds[] = {
      {"texture", [](GLuint n) { return glIsTexture(n); }},
      {"framebuffer", [](GLuint n) { return glIsFramebuffer(n); }},
      {"renderbuffer", [](GLuint n) { return glIsRenderbuffer(n); }},
      {"buffer", [](GLuint n) { return glIsBuffer(n); }},
      {"vertex array", [](GLuint n) { return glIsVertexArray(n); }},
      {"program", [](GLuint n) { return glIsProgram(n); }},
      {"shader", [](GLuint n) { return glIsShader(n); }},
      {"query", [](GLuint n) { return glIsQuery(n); }},
      {"sampler", [](GLuint n) { return glIsSampler(n); }},
  };
  std::map<std::string, std::set<GLuint>> live;
  for (const Kind& kind : kinds) {
    std::set<GLuint>& names = live[kind.name];
    for (GLuint name = 1; name <= 2048; ++name)
      if (kind.is(name) == GL_TRUE) names.insert(name);
  }
  return live;
}

// Two instances share programs and pooled targets in one context; whichever
// leaves last must take the shared objects with it, and neither may take
// what the other still uses. After both have gone, in either order, the
// context holds exactly what it held before.
TEST_F(Pipeline, TwoInstancesLeaveNoGLObjectBehindInEitherOrder) {
  ffglhost::PluginLibrary library(kyvitest::QuorvelinPath());
  const Image input = HalfKeyed(96, 64, 200);
  for (const bool firstLeavesFirst : {true, false}) {
    SCOPED_TRACE(firstLeavesFirst ? "first made leaves first" : "last made leaves first");
    HostGL().MakeCurrent();
    const auto before = LiveGLObjects();
    auto first = std::make_unique<ffglhost::PluginInstance>(library, HostGL(), 96, 64);
    auto second = std::make_unique<ffglhost::PluginInstance>(library, HostGL(), 96, 64);
    // Offscreen drawing (pooled targets of one size, shared), motion with its
    // reveal history, debris and the studio light on one of them.
    for (auto* instance : {first.get(), second.get()}) {
      instance->SetParameter("Render_Scale", 3.0f);
      instance->SetParameter("Motion_Mode", 1.0f);
    }
    first->SetParameterText("Material", "Sparks");
    first->SetParameter("Studio_3D", 0.8f);
    for (int frame = 0; frame < 3; ++frame) {
      Frame(*first, input, frame / 60.0);
      Frame(*second, input, frame / 60.0);
    }
    auto& leavesFirst = firstLeavesFirst ? first : second;
    auto& leavesLast = firstLeavesFirst ? second : first;
    const ffglhost::CallReport early = leavesFirst->Deinstantiate();
    EXPECT_TRUE(early.Clean()) << early.Summary();
    // What stays must still draw: a shared program or pooled target taken
    // away with the first would show here as a GL error or a failed frame.
    Frame(*leavesLast, input, 3 / 60.0);
    const ffglhost::CallReport late = leavesLast->Deinstantiate();
    EXPECT_TRUE(late.Clean()) << late.Summary();
    first.reset();  // the host's own input texture and framebuffer
    second.reset();
    HostGL().MakeCurrent();
    EXPECT_EQ(LiveGLObjects(), before);
  }
}

class Fields : public Pipeline {
 protected:
  void SetUp() override {
    library_ = std::make_unique<ffglhost::PluginLibrary>(kyvitest::FieldProbePath());
    probe_ = std::make_unique<ProbeAccess>(kyvitest::FieldProbePath());
  }
  std::unique_ptr<ffglhost::PluginLibrary> library_;
  std::unique_ptr<ProbeAccess> probe_;
};

TEST_F(Fields, GridFollowsTheSetUpViewportNotResizes) {
  ffglhost::PluginInstance instance(*library_, HostGL(), 64, 36);
  Frame(instance, Image(64, 36, {0, 0, 0, 255}));
  EXPECT_EQ(probe_->FieldRows(), 270);
  instance.Resize(36, 64);
  Frame(instance, Image(36, 64, {0, 0, 0, 255}));
  EXPECT_EQ(probe_->FieldRows(), 270);
  const FieldCapture mask = probe_->Read(ProbeAccess::kMask);
  EXPECT_EQ(mask.width, 480);
  EXPECT_EQ(mask.height, 270);
}

// Thin layers (LED strips in pixel-mapping hosts) keep a grid of at most
// 480 x 960; the mask still puts a picture's edge at the right height.
TEST_F(Fields, ThinLayersKeepAFieldGridOfAtMost960Rows) {
  for (const auto& [width, height] : {std::pair{16, 1080}, std::pair{8, 4000}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    ffglhost::PluginInstance instance(*library_, HostGL(), width, height);
    instance.SetParameterText("Scope", "Person");
    instance.SetParameter("Edge_Smooth", 0.0f);
    // Opaque in the top quarter, transparent below (rows bottom first).
    Image input(width, height);
    for (int y = height * 3 / 4; y < height; ++y)
      for (int x = 0; x < width; ++x) input.Set(x, y, {0, 0, 0, 255});
    Frame(instance, input);
    EXPECT_EQ(probe_->FieldRows(), 960);
    for (const auto slot : {ProbeAccess::kMask, ProbeAccess::kMotion, ProbeAccess::kPhysics}) {
      const FieldCapture field = probe_->Read(slot);
      EXPECT_LE(field.width, 480) << "slot " << slot;
      EXPECT_LE(field.height, 960) << "slot " << slot;
    }
    const FieldCapture mask = probe_->Read(ProbeAccess::kMask);
    ASSERT_EQ(mask.height, 960);
    EXPECT_NEAR(mask.At(240, 700)[0], 0.0f, 1e-3f);  // 0.73 of the height
    EXPECT_NEAR(mask.At(240, 740)[0], 1.0f, 1e-3f);  // 0.77
  }
}

TEST_F(Fields, MaskChannelsForEachSource) {
  // Columns: transparent, luma 0.08, luma 0.12, luma 0.16, white at alpha 0.5.
  const Rgba8 columns[] = {{0, 0, 0, 0}, {20, 20, 20, 255}, {31, 31, 31, 255}, {41, 41, 41, 255}, {128, 128, 128, 128}};
  Image input(80, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 80; ++x) input.Set(x, y, columns[x / 16]);
  struct Case {
    const char* scope;
    const char* source;
    float mask[5];
  } cases[] = {
      {"Person", "Alpha (KyvAlpha)", {0.0f, 1.0f, 1.0f, 1.0f, 128.0f / 255.0f}},
      {"Person", "Luma Key", {0.0f, 0.0f, 0.5f, 1.0f, 1.0f}},
      {"Full Frame", "Luma Key", {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scope) + " / " + c.source);
    ffglhost::PluginInstance instance(*library_, HostGL(), 80, 16);
    instance.SetParameterText("Scope", c.scope);
    instance.SetParameterText("Mask_Source", c.source);
    instance.SetParameter("Edge_Smooth", 0.0f);  // the mask field passes through unsmoothed
    Frame(instance, input);
    const FieldCapture mask = probe_->Read(ProbeAccess::kMask);
    ASSERT_EQ(mask.width, 480);
    for (int column = 0; column < 5; ++column) {
      const int x = column * 96 + 48;  // the middle of each input column
      EXPECT_NEAR(mask.At(x, mask.height / 2)[0], c.mask[column], 0.03f) << "column " << column;
    }
    // Luma times alpha: premultiplied white at alpha 0.5 is luma 1 at half cover.
    EXPECT_NEAR(mask.At(4 * 96 + 48, mask.height / 2)[3], 128.0f / 255.0f, 0.01f);
    EXPECT_NEAR(mask.At(48, mask.height / 2)[3], 0.0f, 1e-3f);
  }
}

// A transparent picture in a texture whose padding is opaque: any tap that
// reached past the picture's last texel centre would pick up coverage, or
// the padding's luma where everything counts (there the field stabilisation
// reduces the picture itself). At the last field column, unclamped taps land
// 0.48 texel into the padding.
TEST_F(Fields, TapsStayInsideAPictureInALargerTexture) {
  struct Case {
    const char* scope;
    int channel;
  };
  for (const Case& c : {Case{"Person", 0}, Case{"Full Frame", 3}}) {
    SCOPED_TRACE(c.scope);
    ffglhost::PluginInstance instance(*library_, HostGL(), 32, 32);
    instance.SetParameterText("Scope", c.scope);
    instance.SetParameter("Edge_Smooth", 0.0f);
    ffglhost::FrameSettings settings;
    settings.hardwareWidth = 64;  // the rest of the allocation is opaque padding
    settings.hardwareHeight = 64;
    const ffglhost::FrameResult result = instance.Process(Image(32, 32, {0, 0, 0, 0}), settings);
    ASSERT_TRUE(result.Succeeded());
    const FieldCapture mask = probe_->Read(ProbeAccess::kMask);
    for (int x : {0, 240, 479})
      for (int y : {0, mask.height / 2, mask.height - 1})
        EXPECT_NEAR(mask.At(x, y)[c.channel], 0.0f, 1e-3f) << x << "," << y;
  }
}

// The stabilised input, sampled at the middle of the picture.
float SteadiedAlpha(const ProbeAccess& probe) {
  const FieldCapture input = probe.Read(ProbeAccess::kCurrentInput);
  return input.At(input.width / 2, input.height / 2)[3];
}

TEST_F(Fields, InputStabilisationFollowsBigStepsAndSmoothsSmallOnes) {
  ffglhost::PluginInstance instance(*library_, HostGL(), 16, 16);
  instance.SetParameterText("Scope", "Person");  // Edge_Smooth 0.8: keep 0.72 at 60 fps
  auto alphaFrame = [&](std::uint8_t alpha, int frame) {
    Frame(instance, Image(16, 16, {0, 0, 0, alpha}), frame / 60.0);
    return SteadiedAlpha(*probe_);
  };
  // The first two runs after a start take the input as it is.
  EXPECT_NEAR(alphaFrame(200, 0), 200 / 255.0f, 1e-3f);
  EXPECT_NEAR(alphaFrame(100, 1), 100 / 255.0f, 1e-3f);
  EXPECT_NEAR(alphaFrame(100, 2), 100 / 255.0f, 1.5f / 255.0f);
  // A step of 0.5 is followed at once.
  EXPECT_NEAR(alphaFrame(228, 3), 228 / 255.0f, 1.5f / 255.0f);
  // A step of about 0.05 moves 28 percent of the way (plus the smoothstep's share).
  const float moved = alphaFrame(241, 4);
  const float start = 228 / 255.0f, step = 13 / 255.0f;
  EXPECT_NEAR((moved - start) / step, 0.28f, 0.1f);
}

// The mask field is steadied over time on its own, after the input. At Full
// Frame the input is not steadied, so the field's luma channel (luma times
// alpha of an opaque grey: the grey itself) shows that pass alone. Its rule,
// worked out here: after a start the first two frames take the field as it
// is; from then on a frame moves from the last result towards the new value
// by w = min(1, (1 - keep) + smoothstep(0.06, 0.35, |step|)), keep being
// 0.9 * Edge_Smooth per 60 fps frame (0.72 at the default 0.8).
TEST_F(Fields, FieldStabilisationWarmsUpThenSmoothsSmallStepsAndFollowsBigOnes) {
  auto smoothstep = [](double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
  };
  ffglhost::PluginInstance instance(*library_, HostGL(), 16, 16);
  instance.SetParameterText("Scope", "Full Frame");
  const double keep = 0.72;
  // Small steps (frames 1 to 3), a middle one (4), a big one (5), none (6).
  const int greys[] = {200, 190, 180, 180, 130, 10, 10};
  double expected = 0.0;
  for (int frame = 0; frame < static_cast<int>(std::size(greys)); ++frame) {
    const double value = greys[frame] / 255.0;
    if (frame < 2) {
      expected = value;  // warming up: no history is trusted yet
    } else {
      const double w = std::min(1.0, (1.0 - keep) + smoothstep(0.06, 0.35, std::abs(value - expected)));
      expected += (value - expected) * w;
    }
    const auto grey = static_cast<std::uint8_t>(greys[frame]);
    Frame(instance, Image(16, 16, {grey, grey, grey, 255}), frame / 60.0);
    const FieldCapture mask = probe_->Read(ProbeAccess::kMask);
    ASSERT_EQ(mask.width, 480);
    // Half-float storage: about 3 decimal digits.
    EXPECT_NEAR(mask.At(240, mask.height / 2)[3], expected, 2e-3) << "frame " << frame;
    EXPECT_NEAR(mask.At(0, 0)[3], expected, 2e-3) << "frame " << frame;
  }
}

// Edge_Smooth 0 switches the smoothing off: every frame takes the field as
// it is, even small steps after the warm-up.
TEST_F(Fields, FieldStabilisationAtZeroEdgeSmoothTakesEveryFrameAsItIs) {
  ffglhost::PluginInstance instance(*library_, HostGL(), 16, 16);
  instance.SetParameterText("Scope", "Full Frame");
  instance.SetParameter("Edge_Smooth", 0.0f);
  for (int frame = 0; frame < 5; ++frame) {
    const auto grey = static_cast<std::uint8_t>(200 - 5 * frame);
    Frame(instance, Image(16, 16, {grey, grey, grey, 255}), frame / 60.0);
    EXPECT_NEAR(probe_->Read(ProbeAccess::kMask).At(240, 100)[3], grey / 255.0, 2e-3) << "frame " << frame;
  }
}

// Auto renders at most a 4K UHD area, and only reduces by 8 percent or more:
// 4096 x 2304 (f = 0.9375) stays at full scale, 7680 x 4320 (f = 0.5) draws
// offscreen at 3840 x 2160 and is upsampled.
TEST_F(Fields, AutoRenderScaleDrawsOffscreenOnlyWellAbove4K) {
  struct Case {
    int width, height;
    int offscreenWidth, offscreenHeight;  // 0: drawn straight into the host's framebuffer
  };
  for (const Case& c : {Case{4096, 2304, 0, 0}, Case{7680, 4320, 3840, 2160}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    ffglhost::PluginInstance instance(*library_, HostGL(), c.width, c.height);
    Frame(instance, HalfKeyed(64, 36, 200));
    EXPECT_EQ(probe_->OffscreenWidth(), c.offscreenWidth);
    EXPECT_EQ(static_cast<int>(probe_->OffscreenHeight()), c.offscreenHeight);
  }
}

// The keep factor follows the host's clock: at 30 fps a frame's smoothing
// is two 60 fps frames' worth (keep 0.72^2 = 0.518, so 48 percent of a small
// step is taken); a clock running backwards counts as 1/60 s per frame.
TEST_F(Fields, InputStabilisationKeepsLessPerFrameAtALowerFrameRate) {
  struct Case {
    const char* name;
    double start;
    double spacing;  // seconds from one frame to the next
    float moved;     // share of a small step taken in one frame
  };
  const Case cases[] = {
      {"60 fps", 0.0, 1.0 / 60.0, 0.28f},
      {"30 fps", 0.0, 1.0 / 30.0, 0.48f},
      {"time running backwards", 10.0, -0.5, 0.28f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ffglhost::PluginInstance instance(*library_, HostGL(), 16, 16);
    instance.SetParameterText("Scope", "Person");  // Edge_Smooth 0.8: keep 0.72 at 60 fps
    auto alphaFrame = [&](std::uint8_t alpha, int frame) {
      Frame(instance, Image(16, 16, {0, 0, 0, alpha}), c.start + frame * c.spacing);
      return SteadiedAlpha(*probe_);
    };
    for (int frame = 0; frame < 4; ++frame) alphaFrame(228, frame);
    const float moved = alphaFrame(241, 4);
    const float start = 228 / 255.0f, step = 13 / 255.0f;
    EXPECT_NEAR((moved - start) / step, c.moved, 0.1f);
  }
}

}  // namespace
