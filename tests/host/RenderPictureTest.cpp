// ffgl-render keeps what footage looks like: outputs say how their colour
// is coded, so players decode it as it was encoded.
#include "tests/host/FootageTools.h"
#include "tests/support/TestSupport.h"

#include <array>
#include <string>
#include <vector>

namespace {

using footage::Ffmpeg;
using footage::Probe;
using footage::Render;
using kyvitest::CommandResult;

// The first pixel of the first picture as the ffmpeg command decodes it.
std::array<int, 3> FirstPixelAsFFmpegDecodes(const std::string& path) {
  const CommandResult decoded = kyvitest::RunCommand(
      {"/usr/bin/ffmpeg", "-v", "error", "-i", path, "-frames", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  if (decoded.out.size() < 3) return {-1, -1, -1};
  return {static_cast<unsigned char>(decoded.out[0]), static_cast<unsigned char>(decoded.out[1]),
          static_cast<unsigned char>(decoded.out[2])};
}

TEST(RenderPicture, EveryOutputSaysHowItsColourIsCodedSoPlayersDecodeItAsEncoded) {
  kyvitest::ScratchDir scratch;
  // A saturated green: decoded with the wrong matrix it comes back near
  // 15, 219, 6.
  Ffmpeg({"-f", "lavfi", "-i", "color=0x00BC00:s=16x16", "-frames", "1", scratch / "green.png"});
  struct Case {
    const char* what;
    std::string output;
    std::vector<std::string> extra;
    const char* tags;  // range, matrix, transfer, primaries (as ffprobe lists them)
  };
  const std::vector<Case> cases = {
      {"H.264", scratch / "g.mp4", {}, "tv\nbt709\nbt709\nbt709\n"},
      {"ProRes", scratch / "g.mov", {}, "tv\nbt709\nbt709\nbt709\n"},
      {"QuickTime Animation", scratch / "q.mov", {"--codec", "qtrle"}, "unknown\ngbr\niec61966-2-1\nbt709\n"},
      {"VP9", scratch / "g.webm", {}, "tv\nbt709\nbt709\nbt709\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--input", scratch / "green.png", "--output", c.output, "--frames", "2"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const CommandResult result = Render(arguments);
    ASSERT_EQ(result.exitCode, 0) << c.what << ": " << result.err;
    // QuickTime's colour atom for RGB has no range: RGB is full range.
    EXPECT_EQ(Probe(c.output, "v", "color_range,color_space,color_primaries,color_transfer"), c.tags) << c.what;
    const std::array<int, 3> pixel = FirstPixelAsFFmpegDecodes(c.output);
    EXPECT_NEAR(pixel[0], 0, 4) << c.what;
    EXPECT_NEAR(pixel[1], 188, 4) << c.what;
    EXPECT_NEAR(pixel[2], 0, 4) << c.what;
  }
  // PNG stills say sRGB with their own chunk.
  ASSERT_EQ(Render({"--input", scratch / "green.png", "--output", scratch / "still.png"}).exitCode, 0);
  EXPECT_NE(footage::ReadBytes(scratch / "still.png").find("sRGB"), std::string::npos);
}

}  // namespace
