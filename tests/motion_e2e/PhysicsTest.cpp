// The physics field and the inertia it drives, through the host: a keyed
// disc that moves right at a known speed and then stops, seen by the field
// probe, whose output is its input read at the displaced coordinate.
#include "tests/motion_e2e/MotionE2E.h"
#include "tests/support/PictureMeasures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace motione2e {
namespace {

// 160 x 20 gives a field grid of 480 x 60: small enough for llvmpipe, and
// a field texel is a third of a picture pixel either way.
constexpr int kWidth = 160;
constexpr int kHeight = 20;
constexpr double kRadius = 7.0;
constexpr double kRim = 4.0;        // a soft rim keeps the motion inside the estimator's reach
constexpr double kSpeed = 0.5;      // pixels per frame while moving
constexpr int kStopFrame = 20;      // from this frame on the disc stands still
constexpr int kFrames = 34;
constexpr double kStartX = 40.0;

double DiscX(int frame) { return kStartX + kSpeed * std::min(frame, kStopFrame - 1); }

Image Disc(double centreX) { return DiscPicture(kWidth, kHeight, centreX, kHeight / 2.0, kRadius, 200, kRim); }

// Everything the probe saw of one run of the disc.
struct DiscFrames {
  std::vector<Image> inputs, outputs;
  std::vector<FieldCapture> physics, masks;
};

class Physics : public ProbeTest {
 protected:
  // The disc run with a given Inertia; frames at 60 per second of host time.
  DiscFrames DiscRun(float inertia, double (*discX)(int), int frames) {
    const auto probe = PersonProbe(kWidth, kHeight, inertia);
    ffglhost::PluginInstance& instance = *probe;
    DiscFrames run;
    for (int frame = 0; frame < frames; ++frame) {
      run.inputs.push_back(Disc(discX(frame)));
      run.outputs.push_back(Frame(instance, run.inputs.back(), frame));
      run.physics.push_back(probe_->Read(ProbeAccess::kPhysics));
      run.masks.push_back(probe_->Read(ProbeAccess::kMask));
    }
    return run;
  }

  // The whole start and stop with Inertia 2, shared by the tests that read
  // it when they run in one process.
  const DiscFrames& StartStopRun() {
    static const DiscFrames run = DiscRun(2.0f, DiscX, kFrames);
    return run;
  }
};

float MaxAbs(const FieldCapture& field, int firstChannel, int lastChannel) {
  float result = 0.0f;
  for (std::size_t i = 0; i < field.texels.size(); i += 4)
    for (int c = firstChannel; c <= lastChannel; ++c)
      result = std::max(result, std::fabs(field.texels[i + static_cast<std::size_t>(c)]));
  return result;
}

float MaxSpeed(const FieldCapture& field) {
  float result = 0.0f;
  for (std::size_t i = 0; i < field.texels.size(); i += 4)
    result = std::max(result, std::hypot(field.texels[i], field.texels[i + 1]));
  return result;
}

TEST_F(Physics, FirstTwoFramesAfterCreationWriteNoVelocityOrDisplacement) {
  const DiscFrames run = DiscRun(2.0f, DiscX, 3);
  for (int frame : {0, 1}) {
    ASSERT_EQ(run.physics[frame].width, 480);
    EXPECT_EQ(MaxAbs(run.physics[frame], 0, 3), 0.0f) << "frame " << frame;
  }
  EXPECT_GT(MaxSpeed(run.physics[2]), 0.05f) << "the disc moves from the first frame on";
}

TEST_F(Physics, MovingDiscHasVelocityPointingRightOfItsSpeed) {
  const int frame = 12;  // well after the start, still moving
  const DiscFrames run = DiscRun(2.0f, DiscX, frame + 1);
  const FieldCapture& physics = run.physics[frame];
  const FieldCapture& mask = run.masks[frame];
  const float expected = static_cast<float>(kSpeed / kWidth * 60.0);  // uv per second
  const int row = physics.height / 2;
  // Either rim on the middle row, where the soft mask has structure to track.
  for (double rimX : {DiscX(frame) + kRadius - 1.0, DiscX(frame) - kRadius + 1.0}) {
    const float* velocity = physics.At(FieldColumn(static_cast<int>(rimX), kWidth), row);
    EXPECT_NEAR(velocity[0], expected, 0.25f * expected) << "rim at x " << rimX;
    EXPECT_NEAR(velocity[1], 0.0f, 0.1f * expected) << "rim at x " << rimX;
  }
  // Nothing inside the body points left; on the whole it moves right.
  double sumX = 0.0;
  int inside = 0;
  for (int y = 0; y < physics.height; ++y)
    for (int x = 0; x < physics.width; ++x) {
      if (mask.At(x, y)[1] < 0.5f) continue;
      EXPECT_GT(physics.At(x, y)[0], -0.05f * expected) << x << "," << y;
      sumX += physics.At(x, y)[0];
      ++inside;
    }
  ASSERT_GT(inside, 0);
  EXPECT_GT(sumX / inside, 0.5 * expected);
}

TEST_F(Physics, VelocityDecaysOnceTheBodyStandsStill) {
  const DiscFrames& run = StartStopRun();
  const float atStop = MaxSpeed(run.physics[kStopFrame]);
  ASSERT_GT(atStop, 0.05f);
  for (int frame = kStopFrame + 1; frame < kFrames; ++frame)
    EXPECT_LE(MaxSpeed(run.physics[frame]), MaxSpeed(run.physics[frame - 1]) + 1e-4f) << "frame " << frame;
  EXPECT_LT(MaxSpeed(run.physics.back()), 0.6f * atStop);
  // Where the picture is still and measured, the velocity goes at once.
  const int row = run.physics.back().height / 2;
  const int rim = FieldColumn(static_cast<int>(DiscX(kStopFrame) + kRadius - 1.0), kWidth);
  EXPECT_LT(std::fabs(run.physics[kStopFrame + 5].At(rim, row)[0]), 0.1f * atStop);
}

TEST_F(Physics, WithInertiaZeroTheOutputIsTheInputWhileTheBodyMoves) {
  const DiscFrames run = DiscRun(0.0f, DiscX, 12);
  for (std::size_t frame = 0; frame < run.outputs.size(); ++frame)
    EXPECT_TRUE(kyvitest::ImagesNear(run.outputs[frame], run.inputs[frame], 0)) << "frame " << frame;
}

TEST_F(Physics, InertiaLagsThePictureBehindAStartAndOvershootsAStop) {
  const DiscFrames& run = StartStopRun();
  double mostLag = 0.0, mostOvershoot = 0.0;
  for (int frame = 0; frame < kFrames; ++frame) {
    const double shift = kyvitest::AlphaCentroidX(run.outputs[frame]) - kyvitest::AlphaCentroidX(run.inputs[frame]);
    if (frame < kStopFrame) mostLag = std::min(mostLag, shift);
    else mostOvershoot = std::max(mostOvershoot, shift);
  }
  // Inertia 2 allows up to 0.04 of the width, 6.4 pixels.
  EXPECT_LT(mostLag, -2.0) << "pixels behind the moving body";
  EXPECT_GT(mostOvershoot, 2.0) << "pixels past the stopped body";
}

// A crawl at the estimator's noise gate, even at the highest Inertia: the
// spring stirs, but by less than the dead zone, so the picture must not
// shimmer. (Left out, the dead zone would shift the rim by a tenth of a
// pixel, several levels of alpha.)
double CrawlX(int frame) { return kStartX + 0.05 * frame; }

TEST_F(Physics, DisplacementInsideTheDeadZoneLeavesThePictureAlone) {
  const DiscFrames run = DiscRun(2.0f, CrawlX, 14);
  float largest = 0.0f;
  for (std::size_t frame = 0; frame < run.outputs.size(); ++frame) {
    largest = std::max(largest, MaxAbs(run.physics[frame], 2, 3));
    EXPECT_TRUE(kyvitest::ImagesNear(run.outputs[frame], run.inputs[frame], 0)) << "frame " << frame;
  }
  EXPECT_GT(largest, 0.0f) << "the spring never moved";
  EXPECT_LT(largest, 0.0015f) << "not a dead-zone displacement";
}

}  // namespace
}  // namespace motione2e
