// What the inertia does to the picture of the real effect on a walking
// figure (the render command's demo clip, drawn on the CPU): it must not
// break the thin lines into fragments, while the figure's picture still
// moves against its lines.
#include "DemoClip.h"
#include "MotionE2E.h"

#include <vector>

namespace motione2e {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFrames = 36;  // the walk in, at 30 frames per second

// Bright pixels (luma of the picture over black at least 128) in horizontal
// runs of at most 3 pixels: what thin lines leave when they break up.
long Fragments(const Image& image) {
  long count = 0;
  for (int y = 0; y < image.height; ++y) {
    int run = 0;
    for (int x = 0; x <= image.width; ++x) {
      bool bright = false;
      if (x < image.width) {
        const Rgba8 p = image.At(x, y);
        bright = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] >= 128.0;
      }
      if (bright) {
        ++run;
        continue;
      }
      if (run > 0 && run <= 3) count += run;
      run = 0;
    }
  }
  return count;
}

TEST(FragmentCount, CountsOnlyBrightRunsOfAtMostThreePixels) {
  Image image(12, 2, {0, 0, 0, 255});
  // Row 0: runs of 1, 3 and 4 bright pixels; a dim pixel does not count.
  for (int x : {0, 2, 3, 4, 6, 7, 8, 9}) image.Set(x, 0, {255, 255, 255, 255});
  image.Set(11, 0, {100, 100, 100, 255});
  // Row 1: a run of 2 that ends at the edge.
  for (int x : {10, 11}) image.Set(x, 1, {200, 200, 200, 255});
  EXPECT_EQ(Fragments(image), 1 + 3 + 2);
}

class InertiaPicture : public HostTest {
 protected:
  std::vector<Image> Walk(float inertia) {
    ffglhost::PluginLibrary library(kyvitest::QuorvelinPath());
    ffglhost::PluginInstance instance(library, HostGL(), kWidth, kHeight);
    instance.SetParameter("Inertia", inertia);
    std::vector<Image> outputs;
    for (int frame = 0; frame < kFrames; ++frame) {
      ffglhost::FrameSettings settings;
      settings.time = frame / 30.0;
      const ffglhost::FrameResult result =
          instance.Process(ffglrender::DemoFrame(settings.time, kWidth, kHeight), settings);
      EXPECT_TRUE(result.Succeeded()) << "frame " << frame;
      outputs.push_back(result.output);
    }
    return outputs;
  }
};

TEST_F(InertiaPicture, OnAWalkingFigureInertiaOneBreaksTheLinesAtMostTwiceAsMuchAsInertiaZero) {
  const std::vector<Image> still = Walk(0.0f), moving = Walk(1.0f);
  long fragmentsStill = 0, fragmentsMoving = 0, differing = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    fragmentsStill += Fragments(still[frame]);
    fragmentsMoving += Fragments(moving[frame]);
    for (std::size_t i = 0; i < still[frame].pixels.size(); i += 4)
      for (std::size_t c = 0; c < 4; ++c)
        if (std::abs(int(still[frame].pixels[i + c]) - int(moving[frame].pixels[i + c])) > 8) {
          ++differing;
          break;
        }
  }
  ASSERT_GT(fragmentsStill, 0) << "the lines show";
  EXPECT_LE(fragmentsMoving, 2 * fragmentsStill) << fragmentsMoving << " against " << fragmentsStill;
  EXPECT_GT(differing, 0) << "the inertia moves the picture at all";
}

}  // namespace
}  // namespace motione2e
