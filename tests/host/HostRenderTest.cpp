// The test effect driven through the host on real OpenGL: pictures compared
// with values worked out here, a texture larger than its picture, parameters
// set by name and label, and every call checked for GL errors and GL state
// left behind.
#include "host/Host.h"
#include "host/HostError.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cmath>

namespace {

using ffglhost::FrameResult;
using ffglhost::Image;
using ffglhost::PluginInstance;

// What the effect should output: colour x gain, only the kept channels, never
// above alpha, rounded to 8 bits.
Image Expected(const Image& input, float gain, int channel) {
  // Starting from a copy keeps size and alpha; only the three colour channels are rewritten.
  Image out = input;
  for (int y = 0; y < input.height; ++y)
    for (int x = 0; x < input.width; ++x) {
      ffglhost::Rgba8 p = input.At(x, y);
      for (int c = 0; c < 3; ++c) {
        // Channel 0 keeps all three colours; 1 to 3 keep red, green or blue alone, the same
        // numbers as Channel's element values.
        const bool kept = channel == 0 || channel == c + 1;
        // Example: colour 200 under alpha 128 at gain 2 gives min(400, 128) = 128; a channel not
        // kept becomes 0.
        const float value = kept ? std::min(static_cast<float>(p[c]) * gain, static_cast<float>(p[3])) : 0.0f;
        // With the non-negative gains used here the value lies between 0 and alpha, so it fits in
        // 8 bits after rounding.
        p[c] = static_cast<std::uint8_t>(std::lround(value));
      }
      out.Set(x, y, p);
    }
  return out;
}

class HostRender : public ::testing::Test {
 protected:
  // A frame passes only if the plugin call succeeded and its report holds nothing; the report's
  // summary is printed on failure.
  void ExpectClean(const FrameResult& frame) {
    EXPECT_TRUE(frame.Succeeded());
    EXPECT_TRUE(frame.report.Clean()) << frame.report.Summary();
  }

  ffglhost::Host host;
  ffglhost::PluginLibrary library{kyvitest::TestEffectPath()};
};

TEST_F(HostRender, DefaultsPassTheInputThrough) {
  PluginInstance instance(library, host, 16, 8);
  EXPECT_TRUE(instance.InstantiationReport().Clean()) << instance.InstantiationReport().Summary();
  const Image input = kyvitest::PatternImage(16, 8);
  const FrameResult frame = instance.Process(input);
  ExpectClean(frame);
  // Tolerance 0: at the default gain of 1 with all channels the output must equal the input
  // exactly.
  EXPECT_TRUE(kyvitest::ImagesNear(frame.output, input, 0));
}

TEST_F(HostRender, SixteenBitPicturesComeThroughWithLevelsEightBitsCannotHold) {
  PluginInstance instance(library, host, 64, 2, ffglhost::SampleDepth::k16);
  // Opaque grey ramps one 16-bit level apart, and a half-transparent row.
  Image input(64, 2, ffglhost::SampleDepth::k16);
  for (int x = 0; x < 64; ++x) {
    // Levels 30000 to 30441 in steps of 7; eight bits would put each run of about 257 levels into
    // one, so neighbours differ only at 16 bits.
    const auto level = static_cast<std::uint16_t>(30000 + 7 * x);
    input.Set16(x, 0, {level, level, level, 65535});
    // Half the level as red under alpha 32768: at gain 0.5 the red stays well under alpha, so the
    // limit at alpha never applies.
    input.Set16(x, 1, {static_cast<std::uint16_t>(level / 2), 0, 0, 32768});
  }
  instance.SetParameter("Gain", 0.5f);
  const FrameResult frame = instance.Process(input);
  ExpectClean(frame);
  ASSERT_TRUE(frame.output.Deep());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 64; ++x) {
      const ffglhost::Rgba16 in = input.At16(x, y), out = frame.output.At16(x, y);
      // One 16-bit level of slack allows for rounding: 30007 at gain 0.5 expects 15003.5, within 1
      // of either 15003 or 15004.
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], in[c] * 0.5, 1.0) << x << "," << y << " channel " << c;
      EXPECT_EQ(out[3], in[3]) << x << "," << y;
    }
}

TEST_F(HostRender, GainAndChannelShapeTheOutput) {
  PluginInstance instance(library, host, 16, 8);
  const Image input = kyvitest::PatternImage(16, 8);
  struct Case {
    float gain;
    const char* channel;
    int channelIndex;
  };
  const Case cases[] = {{0.5f, "All", 0}, {2.0f, "All", 0}, {1.0f, "Red", 1},
                        {0.25f, "Green", 2}, {1.5f, "Blue", 3}, {0.0f, "All", 0}};
  for (const Case& c : cases) {
    instance.SetParameter("Gain", c.gain);
    // Channel is set by label, so the index given to Expected must be that label's position.
    instance.SetParameterText("Channel", c.channel);
    const FrameResult frame = instance.Process(input);
    ExpectClean(frame);
    EXPECT_TRUE(kyvitest::ImagesNear(frame.output, Expected(input, c.gain, c.channelIndex), 1))
        << "gain " << c.gain << ", channel " << c.channel;
  }
}

TEST_F(HostRender, ValuesReachThePluginByNameAndLabel) {
  PluginInstance instance(library, host, 8, 8);
  instance.SetParameterText("Gain", "0.75");
  instance.SetParameterText("Channel", "Blue");
  // Blue is stored as its element value, 3.
  EXPECT_FLOAT_EQ(instance.ParameterValue("Gain"), 0.75f);
  EXPECT_FLOAT_EQ(instance.ParameterValue("Channel"), 3.0f);
  EXPECT_EQ(instance.ParameterDisplay("Channel"), "Blue");
  EXPECT_THROW(instance.SetParameterText("Channel", "Purple"), ffglhost::HostError);
  EXPECT_THROW(instance.SetParameter("Nope", 1.0f), ffglhost::HostError);
  // The refused label left Channel at Blue.
  EXPECT_FLOAT_EQ(instance.ParameterValue("Channel"), 3.0f);
}

TEST_F(HostRender, ReadsOnlyThePictureOfALargerTexture) {
  // The padding around the picture is opaque magenta; any read outside the
  // picture would show it.
  PluginInstance instance(library, host, 13, 7);
  const Image input = kyvitest::PatternImage(13, 7);
  ffglhost::FrameSettings settings;
  // A 32x16 texture holds the 13x7 picture, so the plugin samples from a texture larger than what
  // it must read.
  settings.hardwareWidth = 32;
  settings.hardwareHeight = 16;
  instance.SetParameter("Gain", 0.5f);
  const FrameResult frame = instance.Process(input, settings);
  ExpectClean(frame);
  EXPECT_TRUE(kyvitest::ImagesNear(frame.output, Expected(input, 0.5f, 0), 1));
}

TEST_F(HostRender, FailsAFrameWithoutInputAndLeavesTheFramebufferAlone) {
  PluginInstance instance(library, host, 8, 4);
  ffglhost::FrameSettings settings;
  settings.clearColour = {0.0f, 0.0f, 1.0f, 1.0f};
  // An empty texture list gives the plugin no input.
  const FrameResult frame = instance.ProcessTextures({}, settings);
  EXPECT_EQ(frame.result, FF_FAIL);
  EXPECT_TRUE(frame.report.Clean()) << frame.report.Summary();
  // The output is exactly the clear colour, so the failed call drew nothing; the report stays
  // clean although the frame failed.
  EXPECT_TRUE(kyvitest::ImagesNear(frame.output, kyvitest::SolidImage(8, 4, {0, 0, 255, 255}), 0));
}

TEST_F(HostRender, KeepsWorkingAfterResize) {
  PluginInstance instance(library, host, 8, 8);
  // Resized before any frame, so the first frame is processed at 12x6.
  instance.Resize(12, 6);
  const Image input = kyvitest::PatternImage(12, 6);
  const FrameResult frame = instance.Process(input);
  ExpectClean(frame);
  EXPECT_EQ(frame.output.width, 12);
  EXPECT_TRUE(kyvitest::ImagesNear(frame.output, input, 0));
}

TEST_F(HostRender, InstancesInTwoContextsStaySeparate) {
  // A second Host, so the two instances work in separate contexts.
  ffglhost::Host other;
  PluginInstance first(library, host, 8, 8);
  PluginInstance second(library, other, 8, 8);
  first.SetParameter("Gain", 0.0f);
  const Image input = kyvitest::PatternImage(8, 8);
  // second is processed before and after first's gain of 0 is used, so anything carried over
  // between the contexts would show in b.
  ExpectClean(second.Process(input));
  const FrameResult a = first.Process(input);
  const FrameResult b = second.Process(input);
  ExpectClean(a);
  ExpectClean(b);
  EXPECT_TRUE(kyvitest::ImagesNear(a.output, Expected(input, 0.0f, 0), 1));
  EXPECT_TRUE(kyvitest::ImagesNear(b.output, input, 0));
}

TEST_F(HostRender, AFailedInstantiationCarriesTheShaderLog) {
  ffglhost::PluginLibrary broken(kyvitest::BrokenTestEffectPath());
  try {
    PluginInstance instance(broken, host, 8, 8);
    // Reaching this line means the constructor did not throw.
    FAIL() << "a shader that does not compile was accepted";
  } catch (const ffglhost::HostError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("failed to instantiate"), std::string::npos) << message;
    EXPECT_NE(message.find("Fragment Shader error"), std::string::npos) << message;
    EXPECT_NE(message.find("undeclaredGainFactor"), std::string::npos) << message;
  }
  // The same log also reached the host's log callback.
  bool forwarded = false;
  // LogMessages is a static member, so it gathers lines from every library; any line with the
  // shader error prefix that names the undeclared identifier counts.
  for (const std::string& line : ffglhost::PluginLibrary::LogMessages())
    forwarded |= line.rfind("Fragment Shader error: ", 0) == 0 && line.find("undeclaredGainFactor") != std::string::npos;
  EXPECT_TRUE(forwarded) << "the shader log did not reach the host's log callback";
  // The host's own instances still work afterwards.
  PluginInstance instance(library, host, 4, 4);
  // Instances of the working library on the same host still give clean frames after the failure.
  ExpectClean(instance.Process(kyvitest::PatternImage(4, 4)));
}

}  // namespace
