// The echo history through the host: when captures happen, which capture each
// echo shows and how old it is, the "Delay" parameter, and the refill after a
// pause or a jump back in time. Every frame's input is a solid colour that
// names the frame, so an echo's colour says which frame it holds.
#include "tests/memory/MemoryHostFixture.h"

#include <algorithm>
#include <vector>

namespace memorytest {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr double kStep = 0.04;

std::uint8_t RedOf(int frame) { return static_cast<std::uint8_t>(10 + 20 * frame); }
Image FrameImage(int frame) { return kyvitest::SolidImage(kWidth, kHeight, {RedOf(frame), 0, 0, 255}); }

// The frame an echo shows, from the list of capture frames so far: newest
// first, the oldest repeated past the slots kept. The first capture fills
// every slot.
int ExpectedFrame(const std::vector<int>& captures, int echo, int slots) {
  const int back = std::min(echo, slots - 1);
  const int at = static_cast<int>(captures.size()) - 1 - back;
  return captures[static_cast<std::size_t>(std::max(at, 0))];
}

class EchoTest : public MemoryHostTest {
 protected:
  // Checks every echo against the frame it should hold, at frame `now`.
  static void ExpectEchoes(const MemoryProbeAccess& access, const std::vector<int>& captures, int slots, int now) {
    EXPECT_EQ(access.EchoCount(), slots);
    for (int echo = 0; echo < 4; ++echo) {
      const int held = ExpectedFrame(captures, echo, slots);
      const MemoryCapture texture = access.Echo(echo);
      ASSERT_FALSE(texture.Empty()) << "echo " << echo;
      EXPECT_EQ(texture.width, kWidth / 2);
      EXPECT_EQ(texture.height, kHeight / 2);
      EXPECT_EQ(texture.format, GL_RGBA8);
      EXPECT_NEAR(texture.At(7, 5)[0] * 255.0f, RedOf(held), 0.01f) << "echo " << echo << " at frame " << now;
      EXPECT_NEAR(access.EchoAge()[static_cast<std::size_t>(echo)], (now - held) * kStep, 1e-5)
          << "echo " << echo << " at frame " << now;
    }
  }
};

TEST_F(EchoTest, OneEchoFrameCapturesEveryThirdFrameAndBindsTheSameSlotFourTimes) {
  ProbeSession probe(HostGL(), kProbeEcho1, kWidth, kHeight);
  probe.instance.SetParameter("Show", 3.0f);  // the main program shows echo 0
  std::vector<int> captures;
  for (int frame = 0; frame < 8; ++frame) {
    SCOPED_TRACE(frame);
    // 0.1 s interval, frames 0.04 s apart: 0.12 s after each capture.
    if (frame % 3 == 0) captures.push_back(frame);
    const Image output = Frame(probe.instance, FrameImage(frame), frame * kStep);
    ExpectEchoes(probe.access, captures, 1, frame);
    for (int echo = 1; echo < 4; ++echo) EXPECT_EQ(probe.access.EchoTexture(echo), probe.access.EchoTexture(0));
    EXPECT_NEAR(output.At(30, 20)[0], RedOf(captures.back()), 1);
  }
}

TEST_F(EchoTest, ThreeEchoFramesFollowTheDelayParameter) {
  const struct {
    float delay;
    int period;  // frames between captures
    int lastFrame;
  } cases[] = {{0.18f, 5, 10}, {0.0f, 1, 4} /* raised to 0.02 s: every frame */};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delay);
    ProbeSession probe(HostGL(), kProbeEcho3, kWidth, kHeight);
    probe.instance.SetParameter("Delay", c.delay);
    std::vector<int> captures;
    for (int frame = 0; frame <= c.lastFrame; ++frame) {
      if (frame % c.period == 0) captures.push_back(frame);
      Frame(probe.instance, FrameImage(frame), frame * kStep);
      ExpectEchoes(probe.access, captures, 3, frame);
    }
  }
}

TEST_F(EchoTest, APauseOverOneAndAHalfSecondsOrAJumpBackRefillsEverySlot) {
  const struct {
    double gap;
    bool refill;
  } cases[] = {{2.0, true}, {-0.5, true}, {1.4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gap);
    ProbeSession probe(HostGL(), kProbeEcho3, kWidth, kHeight);
    probe.instance.SetParameter("Delay", 0.0f);
    std::vector<int> captures;
    for (int frame = 0; frame < 5; ++frame) {
      captures.push_back(frame);
      Frame(probe.instance, FrameImage(frame), 10.0 + frame * kStep);
    }
    Frame(probe.instance, FrameImage(9), 10.0 + 4 * kStep + c.gap);
    captures.push_back(9);
    for (int echo = 0; echo < 4; ++echo) {
      const bool fresh = c.refill || echo == 0;
      const int held = fresh ? 9 : ExpectedFrame(captures, echo, 3);
      EXPECT_NEAR(probe.access.Echo(echo).At(0, 0)[0] * 255.0f, RedOf(held), 0.01f) << "echo " << echo;
      if (fresh) {
        EXPECT_EQ(probe.access.EchoAge()[static_cast<std::size_t>(echo)], 0.0f) << "echo " << echo;
      }
    }
  }
}

TEST_F(EchoTest, EchoesHoldOnlyThePictureOfALargerInputTexture) {
  ProbeSession probe(HostGL(), kProbeEcho1, kWidth, kHeight);
  ffglhost::FrameSettings settings;
  settings.hardwareWidth = 2 * kWidth;  // the rest of the texture is the host's magenta padding
  settings.hardwareHeight = 2 * kHeight;
  const ffglhost::FrameResult result = probe.instance.Process(FrameImage(3), settings);
  ASSERT_TRUE(result.Succeeded());
  EXPECT_TRUE(result.report.Clean()) << result.report.Summary();
  const MemoryCapture echo = probe.access.Echo(0);
  ASSERT_EQ(echo.width, kWidth / 2);
  for (int y = 0; y < echo.height; ++y)
    for (int x = 0; x < echo.width; ++x) {
      ASSERT_NEAR(echo.At(x, y)[0] * 255.0f, RedOf(3), 0.01f) << x << ", " << y;
      ASSERT_EQ(echo.At(x, y)[2], 0.0f) << x << ", " << y;
    }
}

}  // namespace
}  // namespace memorytest
