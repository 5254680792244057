// What the inertia does to the picture of the real effect on a walking
// figure (the render command's demo clip, drawn on the CPU): it must not
// break the thin lines into fragments, while the figure's picture still
// moves against its lines; and on a body that walks and stops it must grow
// with Inertia as the spring says it does.
#include "tests/motion_e2e/MotionE2E.h"
#include "host/DemoClip.h"
#include "tests/support/DemoInertia.h"
#include "tests/support/PictureMeasures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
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

TEST(FragmentCount, InARegionCountsOnlyTheFragmentPixelsInsideItWhileJudgingEachRunWhole) {
  Image image(12, 1, {0, 0, 0, 255});
  // Runs of 2 (x 1-2), 4 (x 4-7) and 3 (x 9-11).
  for (int x : {1, 2, 4, 5, 6, 7, 9, 10, 11}) image.Set(x, 0, {255, 255, 255, 255});
  // The region holds x 2-5 and x 11: the run of 4 is a whole line even
  // where the region cuts it, and only the inside pixels of short runs count.
  std::vector<std::uint8_t> where(12, 0);
  for (int x : {2, 3, 4, 5, 11}) where[static_cast<std::size_t>(x)] = 1;
  EXPECT_EQ(kyvitest::LineFragments(image, where), 1 + 1);
  EXPECT_EQ(kyvitest::LineFragments(image, std::vector<std::uint8_t>(12, 1)), kyvitest::LineFragments(image));
  EXPECT_EQ(kyvitest::LineFragments(image, std::vector<std::uint8_t>(11, 1)), -1) << "a region of another size";
}

TEST(DifferingTiles, MarksTheTilesWherePicturesDifferAndTheTilesAroundThem) {
  Image a(10, 6, {10, 10, 10, 255});
  Image b = a;
  b.Set(5, 1, {10, 19, 10, 255});  // 9 levels: tile (2, 0) of 2 x 2 pixels
  b.Set(0, 5, {18, 10, 10, 255});  // 8 levels: not above them
  const std::vector<std::uint8_t> where = kyvitest::DifferingTiles(a, b, 8, 2);
  ASSERT_EQ(where.size(), 60u);
  // Tiles 1 to 3 across and 0 to 1 up: pixels x 2-7, y 0-3.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(where[static_cast<std::size_t>(y * 10 + x)], (x >= 2 && x <= 7 && y <= 3) ? 1 : 0) << x << ", " << y;
  EXPECT_TRUE(kyvitest::DifferingTiles(a, Image(6, 10), 8, 2).empty());
  EXPECT_TRUE(kyvitest::DifferingTiles(a, b, 8, 0).empty());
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
  // 9 + 8 + 5 levels over 3 x 2 pixels of 4 channels.
  EXPECT_DOUBLE_EQ(kyvitest::MeanDifference(a, b), 22.0 / 24.0);
  EXPECT_EQ(kyvitest::MeanDifference(a, Image(2, 3)), -1.0);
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
          instance.Process(ffglhost::DemoFrame(settings.time, kWidth, kHeight), settings);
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

// The whole demo clip at 640 x 360 and defaults, Inertia 0 and 1 side by
// side: the lines stay whole (fragments at most twice those at Inertia 0)
// while the inertia stays visible (at least 3 % of the pixels differ, on
// average over the clip). Pictures are compared frame by frame, not kept.
TEST_F(InertiaPicture, OnTheWholeDemoClipTheLinesStayWholeAndAtLeastThreePercentOfPixelsMove) {
  ffglhost::PluginLibrary library(kyvitest::QuorvelinPath());
  const kyvitest::DemoInertia demo = kyvitest::CompareInertiaOnDemo(library, HostGL(), 1.0f, 180, 640, 360, 30.0);
  ASSERT_EQ(demo.failedFrame, -1);
  std::printf("demo clip: fragments %ld against %ld, %.2f %% of pixels differ\n", demo.fragmentsMoving,
              demo.fragmentsStill, 100.0 * demo.differingAtAll);
  ASSERT_GT(demo.fragmentsStill, 0) << "the lines show";
  EXPECT_LE(demo.fragmentsMoving, 2 * demo.fragmentsStill);
  EXPECT_GE(demo.differingAtAll, 0.03);
}

// A keyed disc that walks 2 pixels per frame (3 field texels) for half a
// second and then stands for another half, at 320 x 180 and 60 frames per
// second, through the field probe, whose picture is its input read at the
// displaced coordinate.
constexpr int kStepWidth = 320;
constexpr int kStepHeight = 180;
constexpr int kStepFrames = 60;
constexpr int kStepStop = 30;

double StepX(int frame) { return 50.0 + 2.0 * std::min(frame, kStepStop); }

class InertiaStep : public ProbeTest {
 protected:
  std::vector<Image> Step(float inertia) {
    const auto probe = PersonProbe(kStepWidth, kStepHeight, inertia);
    ffglhost::PluginInstance& instance = *probe;
    std::vector<Image> outputs;
    for (int frame = 0; frame < kStepFrames; ++frame)
      outputs.push_back(
          Frame(instance, DiscPicture(kStepWidth, kStepHeight, StepX(frame), 90.0, 15.0, 200, 2.0), frame));
    return outputs;
  }
};

// The lines the probe shows move by the displacement times Inertia, and the
// drive grows with Inertia, so at 2 the disc swings four times as far as at
// 1. While that swing stays below the disc's size, the pixels it changes
// grow with it, if less than in proportion (the swings overlap the disc's
// own path): against Inertia 0, the picture at Inertia 2 must differ at
// least half as much again as at Inertia 1, in the same run (2.3 times as
// much when this was written).
TEST_F(InertiaStep, ABodyThatMovesAndStopsSwingsFurtherAtInertiaTwoThanAtOne) {
  const std::vector<Image> still = Step(0.0f), one = Step(1.0f), two = Step(2.0f);
  double atOne = 0.0, atTwo = 0.0;
  for (int frame = 0; frame < kStepFrames; ++frame) {
    atOne += kyvitest::MeanDifference(still[frame], one[frame]) / kStepFrames;
    atTwo += kyvitest::MeanDifference(still[frame], two[frame]) / kStepFrames;
  }
  std::printf("mean difference from Inertia 0: %.5f levels at Inertia 1, %.5f at 2\n", atOne, atTwo);
  ASSERT_GT(atOne, 0.0) << "the inertia moves the picture at all";
  EXPECT_GE(atTwo, 1.5 * atOne);
}

}  // namespace
}  // namespace motione2e

namespace motione2e {
namespace {

// Keyed bodies striped like the effect's lines, through the field probe at
// 320 x 180 and 60 frames per second: bright rows 2 pixels high every 6
// pixels, dark between, so that a whole line at Inertia 0 is a run as wide
// as the body and any break of it is a fragment. Coverage from a signed
// distance in pixels, with a 2-pixel soft rim.
constexpr int kLinesWidth = 320;
constexpr int kLinesHeight = 180;

template <typename Distance>
Image StripedBody(Distance distance) {
  Image image(kLinesWidth, kLinesHeight);
  for (int y = 0; y < kLinesHeight; ++y)
    for (int x = 0; x < kLinesWidth; ++x) {
      const double cover = std::clamp(distance(x + 0.5, y + 0.5) / 2.0 + 0.5, 0.0, 1.0);
      const double grey = y % 6 < 2 ? 250.0 : 40.0;
      const auto alpha = static_cast<std::uint8_t>(std::lround(cover * 255.0));
      const auto colour = static_cast<std::uint8_t>(std::lround(cover * grey));
      image.Set(x, y, {colour, colour, colour, alpha});
    }
  return image;
}

double BoxDistance(double x, double y, double centreX, double centreY, double halfWidth, double halfHeight) {
  return std::min(halfWidth - std::fabs(x - centreX), halfHeight - std::fabs(y - centreY));
}

struct LinesCase {
  const char* name;
  Image (*picture)(int frame);
  int frames;
};

// A trunk that stands while an arm beside it swings 15 pixels each way at
// 1.5 Hz, near the spring's own 1.6 Hz, as a walker's arms do.
Image SwingingArm(int frame) {
  const double armX = 170.0 + 15.0 * std::sin(2.0 * std::numbers::pi * 1.5 * frame / 60.0);
  return StripedBody([&](double x, double y) {
    return std::max(BoxDistance(x, y, 150.0, 90.0, 15.0, 55.0), 10.0 - std::hypot(x - armX, y - 100.0));
  });
}

// A block that walks 1.5 pixels per frame for 40 frames and stops.
Image WalkAndStop(int frame) {
  const double centreX = 75.0 + 1.5 * std::min(frame, 40);
  return StripedBody([&](double x, double y) { return BoxDistance(x, y, centreX, 90.0, 20.0, 55.0); });
}

class InertiaLines : public ProbeTest {
 protected:
  struct Run {
    long fragments = 0;  // over all frames
    long moved = 0;      // pixels differing from the input by more than 8 levels, over all frames
  };

  // The probe shows its input read at the displaced coordinate, so at
  // Inertia 0 its picture is the input itself.
  Run Lines(const LinesCase& c, float inertia) {
    const auto probe = PersonProbe(kLinesWidth, kLinesHeight, inertia);
    Run run;
    for (int frame = 0; frame < c.frames; ++frame) {
      const Image input = c.picture(frame);
      const Image output = Frame(*probe, input, frame);
      run.fragments += kyvitest::LineFragments(output);
      run.moved += kyvitest::DifferingPixels(output, input, 8);
    }
    return run;
  }
};

// The lines the wrapper shows move by the displacement times Inertia, and
// the drive grows with Inertia, so at 2 they see four times the swing of 1.
// A piece of the body that swings on its own, or a noisy estimate at an
// edge that moves, must not tear them apart: at Inertia 2 the lines break
// at most half as much again as at 1 (not four times as much), while the
// picture still moves clearly more.
TEST_F(InertiaLines, AtInertiaTwoABodyWhoseEdgesMoveSwingsWithoutBreakingItsLines) {
  const LinesCase cases[] = {{"an arm swinging beside a trunk", SwingingArm, 80},
                             {"a block that walks and stops", WalkAndStop, 70}};
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int frame = 0; frame < c.frames; frame += 10)
      ASSERT_EQ(kyvitest::LineFragments(c.picture(frame)), 0) << "every line crosses the body whole";
    const Run one = Lines(c, 1.0f);
    const Run two = Lines(c, 2.0f);
    std::printf("%s: fragments %ld, %ld and pixels moved %ld, %ld at Inertia 1, 2\n", c.name, one.fragments,
                two.fragments, one.moved, two.moved);
    EXPECT_LE(2 * two.fragments, 3 * one.fragments);
    EXPECT_GE(static_cast<double>(two.moved), 1.3 * static_cast<double>(one.moved));
  }
}

}  // namespace
}  // namespace motione2e
