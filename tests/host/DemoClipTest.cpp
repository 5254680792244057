// The built-in demo clip, drawn frame after frame into reused pictures,
// against pictures of the same clip drawn and saved earlier (PNG files with
// straight alpha: the round trip may cost a level at soft edges).
#include "host/DemoClip.h"
#include "host/MediaReader.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <filesystem>

namespace {

using ffglhost::Image;

struct Saved {
  int width, height;
  double seconds;
};

// Walking in, slowing, standing, turning (back shown), walking off; the HD
// frames and an odd small size catch edges that only show at one scale.
constexpr Saved kSaved[] = {
    {160, 90, 0.25}, {160, 90, 0.75}, {160, 90, 1.25}, {160, 90, 1.75}, {160, 90, 2.25},
    {160, 90, 2.75}, {160, 90, 3.25}, {160, 90, 3.75}, {160, 90, 4.25}, {160, 90, 4.75},
    {160, 90, 5.25}, {160, 90, 5.75}, {1280, 720, 1.0}, {1280, 720, 3.5}, {75, 43, 4.9},
};

std::string SavedPath(const Saved& s) {
  char name[64];
  std::snprintf(name, sizeof name, "%dx%d_%.2f.png", s.width, s.height, s.seconds);
  return (std::filesystem::path(KYVI_SOURCE_DIR) / "tests/host/data/demo_clip" / name).string();
}

TEST(DemoClip, DrawsEveryFrameAsItWasDrawnBeforeWithinOneLevel) {
  // One picture is drawn into again and again, across sizes, as the render
  // command's decoding thread does: nothing of an earlier frame may remain.
  Image reused = kyvitest::SolidImage(160, 90, {200, 100, 50, 255});
  for (const Saved& s : kSaved) {
    ffglhost::MediaReader saved(SavedPath(s));
    const Image expected = saved.PictureAt(0.0, saved.Width(), saved.Height()).value_or(Image());
    ASSERT_EQ(expected.width, s.width) << SavedPath(s);
    ffglhost::DrawDemoFrame(s.seconds, s.width, s.height, reused);
    EXPECT_TRUE(kyvitest::ImagesNear(reused, expected, 1)) << SavedPath(s);
  }
}

}  // namespace
