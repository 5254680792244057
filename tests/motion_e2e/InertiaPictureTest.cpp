// What the inertia does to the picture of the real effect on a walking
// figure (the render command's demo clip, drawn on the CPU): it must not
// break the thin lines into fragments, while the figure's picture still
// moves against its lines.
#include "DemoClip.h"
#include "MotionE2E.h"
#include "PictureMeasures.h"

#include <vector>

namespace motione2e {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFrames = 36;  // the walk in, at 30 frames per second

TEST(FragmentCount, CountsOnlyBrightRunsOfAtMostThreePixels) {
  Image image(12, 2, {0, 0, 0, 255});
  // Row 0: runs of 1, 3 and 4 bright pixels; a dim pixel does not count.
  for (int x : {0, 2, 3, 4, 6, 7, 8, 9}) image.Set(x, 0, {255, 255, 255, 255});
  image.Set(11, 0, {100, 100, 100, 255});
  // Row 1: a run of 2 that ends at the edge.
  for (int x : {10, 11}) image.Set(x, 1, {200, 200, 200, 255});
  EXPECT_EQ(kyvitest::LineFragments(image), 1 + 3 + 2);
}

TEST(DifferingPixels, CountsPixelsWhoseLargestChannelDifferenceIsAboveTheLevels) {
  Image a(3, 2, {10, 10, 10, 255});
  Image b = a;
  b.Set(0, 0, {19, 10, 10, 255});  // 9 levels in red
  b.Set(1, 0, {10, 10, 18, 255});  // 8 levels in blue
  b.Set(2, 1, {10, 10, 10, 250});  // 5 levels in alpha
  EXPECT_EQ(kyvitest::DifferingPixels(a, b, 8), 1);
  EXPECT_EQ(kyvitest::DifferingPixels(a, b, 0), 3);
  EXPECT_EQ(kyvitest::DifferingPixels(a, a, 0), 0);
  EXPECT_EQ(kyvitest::DifferingPixels(a, Image(2, 3), 0), -1) << "pictures of other sizes are not compared";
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
    fragmentsStill += kyvitest::LineFragments(still[frame]);
    fragmentsMoving += kyvitest::LineFragments(moving[frame]);
    differing += kyvitest::DifferingPixels(still[frame], moving[frame], 8);
  }
  ASSERT_GT(fragmentsStill, 0) << "the lines show";
  EXPECT_LE(fragmentsMoving, 2 * fragmentsStill) << fragmentsMoving << " against " << fragmentsStill;
  EXPECT_GT(differing, 0) << "the inertia moves the picture at all";
}

}  // namespace
}  // namespace motione2e
