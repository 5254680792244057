// Motion through the host: the motion field the framework measures on the
// field grid, and the motion reveal that shows the effect only where the
// picture moves. A white bar crosses the bottom of a grey picture while the
// top stays still.
#include "tests/motion_e2e/MotionE2E.h"

#include <algorithm>
#include <vector>

namespace motione2e {
namespace {

// 192 x 24 gives a 480 x 60 field grid: 2.5 field texels per pixel.
constexpr int kWidth = 192;
constexpr int kHeight = 24;
constexpr int kBarRows = 10;
constexpr int kBarWidth = 24;
constexpr int kStep = 8;  // pixels per frame
constexpr std::uint8_t kGrey = 100;

int BarX(int frame) { return 8 + kStep * frame; }
Image Bar(int frame) { return BarPicture(kWidth, kHeight, BarX(frame), kBarWidth, kBarRows, kGrey); }

// Pixels whose whole 3 x 3 neighbourhood changed since the previous frame:
// the columns the bar just covered and those it just left, inside its rows.
std::vector<std::pair<int, int>> JustMoved(int frame) {
  std::vector<std::pair<int, int>> pixels;
  for (int y = 1; y < kBarRows - 1; ++y)
    for (int offset = 1; offset < kStep - 1; ++offset) {
      pixels.emplace_back(BarX(frame) + kBarWidth - kStep + offset, y);  // just covered
      pixels.emplace_back(BarX(frame) - kStep + offset, y);              // just left
    }
  return pixels;
}

// Rows far enough above the bar that no trail reaches them.
constexpr int kFirstStillRow = 18;

Image StillPart(const Image& image) {
  Image part(image.width, image.height - kFirstStillRow);
  for (int y = kFirstStillRow; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) part.Set(x, y - kFirstStillRow, image.At(x, y));
  return part;
}

int PixelDifference(const Image& a, const Image& b, int x, int y) {
  int worst = 0;
  for (std::size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a.At(x, y)[c] - b.At(x, y)[c]));
  return worst;
}

class Reveal : public HostTest {
 protected:
  void SetUp() override { library_ = std::make_unique<ffglhost::PluginLibrary>(kyvitest::QuorvelinPath()); }

  std::unique_ptr<ffglhost::PluginInstance> Lines(const char* motionMode, float motion) {
    auto instance = std::make_unique<ffglhost::PluginInstance>(*library_, HostGL(), kWidth, kHeight);
    instance->SetParameter("Lines", 10.0f);  // the fewest lines there can be
    instance->SetParameter("Line", 0.0f);    // and the thinnest, so most of the effect is black
    instance->SetParameter("Height", 0.0f);   // straight lines: the effect is black with white stripes
    instance->SetParameter("Inertia", 0.0f);  // nothing displaced, so effect pixels match exactly
    instance->SetParameterText("Motion_Mode", motionMode);
    instance->SetParameter("Motion", motion);
    return instance;
  }
  std::unique_ptr<ffglhost::PluginLibrary> library_;
};

TEST_F(Reveal, StillPixelsShowTheInputAndMovingPixelsTheEffect) {
  auto reveal = Lines("Motion", 1.0f);
  auto barely = Lines("Motion", 0.001f);
  auto effect = Lines("No Motion", 1.0f);
  for (int frame = 0; frame < 6; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const Image input = Bar(frame);
    const Image revealed = Frame(*reveal, input, frame);
    const Image everywhere = Frame(*effect, input, frame);
    // Motion at 0.001 is no reveal at all: the effect shows everywhere.
    EXPECT_TRUE(kyvitest::ImagesNear(Frame(*barely, input, frame), everywhere, 1));
    EXPECT_GT(MaxDifference(StillPart(everywhere), StillPart(input)), 64);

    if (frame < 2) {
      // Nothing counts as motion until the history is warm.
      EXPECT_TRUE(kyvitest::ImagesNear(revealed, input, 1));
      continue;
    }
    EXPECT_TRUE(kyvitest::ImagesNear(StillPart(revealed), StillPart(input), 1));
    int effectDiffers = 0;
    for (const auto& [x, y] : JustMoved(frame)) {
      EXPECT_LE(PixelDifference(revealed, everywhere, x, y), 2) << "at " << x << ", " << y;
      effectDiffers += PixelDifference(everywhere, input, x, y) > 64;
    }
    EXPECT_GT(effectDiffers, static_cast<int>(JustMoved(frame).size()) / 2) << "the effect must look unlike the input there";
  }
}

// Motion Sens and Motion Decay set on the plugin reach the reveal. A faint
// bar (white over grey 230, a luma change of about 0.1) is motion at Motion
// Sens 1, whose threshold is 0.03, and none at 0, whose threshold is 0.14.
// Once a bar stops, the trail it left keeps showing the effect at Motion
// Decay 0.99 and is gone the next frame at 0.
TEST_F(Reveal, MotionSensAndMotionDecaySetOnThePluginReachTheReveal) {
  const auto faint = [](int frame) { return BarPicture(kWidth, kHeight, BarX(frame), kBarWidth, kBarRows, 230); };
  auto keen = Lines("Motion", 1.0f);
  keen->SetParameter("Motion_Sens", 1.0f);
  auto dull = Lines("Motion", 1.0f);
  dull->SetParameter("Motion_Sens", 0.0f);
  auto lasting = Lines("Motion", 1.0f);
  lasting->SetParameter("Motion_Decay", 0.99f);
  auto brief = Lines("Motion", 1.0f);
  brief->SetParameter("Motion_Decay", 0.0f);
  auto effect = Lines("No Motion", 1.0f);
  auto effectOnTheBar = Lines("No Motion", 1.0f);
  // Of the pixels that moved, those where the effect looks unlike the input
  // (its black between the lines), and how many of them show it.
  const auto effectShows = [](const Image& picture, const Image& everywhere, const Image& input, int frame) {
    int unlike = 0, shown = 0;
    for (const auto& [x, y] : JustMoved(frame)) {
      if (PixelDifference(everywhere, input, x, y) <= 64) continue;
      ++unlike;
      shown += PixelDifference(picture, everywhere, x, y) <= 2;
    }
    EXPECT_GT(unlike, static_cast<int>(JustMoved(frame).size()) / 4);
    return static_cast<double>(shown) / std::max(unlike, 1);
  };
  for (int frame = 0; frame < 5; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const Image input = faint(frame);
    const Image everywhere = Frame(*effect, input, frame);
    EXPECT_TRUE(kyvitest::ImagesNear(Frame(*dull, input, frame), input, 1)) << "below the threshold";
    const Image seen = Frame(*keen, input, frame);
    if (frame >= 2) {
      EXPECT_EQ(effectShows(seen, everywhere, input, frame), 1.0);
    }
    Frame(*lasting, Bar(frame), frame);
    Frame(*brief, Bar(frame), frame);
    Frame(*effectOnTheBar, Bar(frame), frame);
  }
  // The bar stands where it stopped for three frames.
  for (int frame = 5; frame < 8; ++frame) {
    SCOPED_TRACE("standing, frame " + std::to_string(frame));
    const Image input = Bar(4);
    const Image everywhere = Frame(*effectOnTheBar, input, frame);
    EXPECT_TRUE(kyvitest::ImagesNear(Frame(*brief, input, frame), input, 1)) << "no trail without decay";
    EXPECT_GT(effectShows(Frame(*lasting, input, frame), everywhere, input, 4), 0.9) << "the trail stays";
  }
}

class MotionField : public ProbeTest {
 protected:
  std::unique_ptr<ffglhost::PluginInstance> Probe() {
    return std::make_unique<ffglhost::PluginInstance>(*library_, HostGL(), kWidth, kHeight);
  }
  // Raw motion (g) and history (r) at the middle of picture pixel (x, y).
  const float* At(const FieldCapture& field, int x, int y) const {
    return field.At(FieldColumn(x, kWidth), static_cast<int>((y + 0.5) * field.height / kHeight));
  }
};

float MaxChannel(const FieldCapture& field, std::size_t channel) {
  float result = 0.0f;
  for (std::size_t i = channel; i < field.texels.size(); i += 4) result = std::max(result, field.texels[i]);
  return result;
}

TEST_F(MotionField, RawMotionAtTheMovingEdgesOnlyAndNoneWhileWarmingUp) {
  auto probe = Probe();
  for (int frame = 0; frame < 5; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    Frame(*probe, Bar(frame), frame);
    const FieldCapture motion = probe_->Read(ProbeAccess::kMotion);
    ASSERT_EQ(motion.width, 480);
    if (frame < 2) {
      // The bar jumps, and the first frame compares against a cleared field.
      EXPECT_EQ(MaxChannel(motion, 1), 0.0f);
      EXPECT_EQ(MaxChannel(motion, 0), 0.0f);
      continue;
    }
    for (const auto& [x, y] : JustMoved(frame)) EXPECT_GT(At(motion, x, y)[1], 0.99f) << x << ", " << y;
    const int unchanged = BarX(frame) + kBarWidth / 2 - kStep / 2;  // covered this frame and the last
    EXPECT_EQ(At(motion, unchanged, kBarRows / 2)[1], 0.0f);
    EXPECT_EQ(At(motion, kWidth - 4, kBarRows / 2)[1], 0.0f) << "ahead of the bar";
    EXPECT_EQ(At(motion, BarX(frame), kFirstStillRow)[1], 0.0f) << "above the bar";
  }
  // Standing still: no raw motion anywhere, and the history fades.
  const FieldCapture moving = probe_->Read(ProbeAccess::kMotion);
  Frame(*probe, Bar(4), 5);
  const FieldCapture still = probe_->Read(ProbeAccess::kMotion);
  EXPECT_EQ(MaxChannel(still, 1), 0.0f);
  const auto [x, y] = JustMoved(4).front();
  EXPECT_GT(At(still, x, y)[0], 0.5f);
  EXPECT_LT(At(still, x, y)[0], At(moving, x, y)[0]);
}

TEST_F(MotionField, NoMotionModeSkipsTheRevealButStillMeasuresMotion) {
  auto probe = Probe();  // Motion_Mode starts at "No Motion"
  auto frame = [&](int index) { Frame(*probe, Bar(index), index); };
  for (int index = 0; index < 3; ++index) frame(index);
  EXPECT_EQ(probe_->Read(ProbeAccess::kReveal).width, 0) << "no reveal field is ever made";
  EXPECT_FALSE(probe_->MainRevealUnitBound());
  const auto [x, y] = JustMoved(2).front();
  EXPECT_GT(At(probe_->Read(ProbeAccess::kMotion), x, y)[1], 0.99f);

  // Three frames of reveal: it warms up and sees the bar.
  probe->SetParameterText("Motion_Mode", "Motion");
  for (int index = 3; index < 6; ++index) frame(index);
  const FieldCapture lastReveal = probe_->Read(ProbeAccess::kReveal);
  ASSERT_EQ(lastReveal.width, kWidth);
  const auto [rx, ry] = JustMoved(5).front();
  EXPECT_GT(lastReveal.At(rx, ry)[1], 0.99f);

  // Off again: the reveal history stands still while the motion field goes on.
  probe->SetParameterText("Motion_Mode", "No Motion");
  frame(6);
  EXPECT_EQ(probe_->Read(ProbeAccess::kReveal).texels, lastReveal.texels);
  const auto [mx, my] = JustMoved(6).front();
  EXPECT_GT(At(probe_->Read(ProbeAccess::kMotion), mx, my)[1], 0.99f);
}

}  // namespace
}  // namespace motione2e
