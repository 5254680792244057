// ffgl-render keeps what footage looks like: pictures stand as players show
// them, and outputs say how their colour is coded, so players decode it as
// it was encoded.
#include "host/MediaReader.h"
#include "tests/host/FootageTools.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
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

ffglhost::Image ReadPicture(const std::string& path) {
  ffglhost::MediaReader reader(path);
  return reader.PictureAt(0.0, reader.Width(), reader.Height()).value_or(ffglhost::Image());
}

TEST(RenderPicture, StandsPicturesUprightAsTheirDisplayMatrixSays) {
  kyvitest::ScratchDir scratch;
  // Smooth and different along both sides, so chroma filtering cannot set
  // the two decoders apart but a wrong turn or mirror shows at once.
  Ffmpeg({"-f", "lavfi", "-i",
          "color=black:s=192x108:d=0.3:r=10,format=rgb24,"
          "geq=r='128+120*cos(3.1*X/W)':g='40+200*(Y/H)*(X/W)':b='230-200*(Y/H)*(1-X/W)'",
          "-pix_fmt", "yuv420p", "-c:v", "libx264", "-qp", "0", scratch / "lying.mp4"});
  struct Case {
    const char* rotate;  // clockwise, as players turn it
    int width, height;
  };
  for (const Case c : {Case{"90", 108, 192}, Case{"180", 192, 108}, Case{"270", 108, 192}}) {
    const std::string clip = scratch / (std::string("turned") + c.rotate + ".mp4");
    Ffmpeg({"-i", scratch / "lying.mp4", "-c", "copy", "-metadata:s:v:0", std::string("rotate=") + c.rotate, clip});
    // The ffmpeg command turns the picture as players do.
    const std::string theirs = scratch / (std::string("ffmpeg") + c.rotate + ".png");
    Ffmpeg({"-i", clip, "-vf", "scale=flags=bicubic+accurate_rnd+full_chroma_int", "-frames", "1", theirs});
    const std::string ours = scratch / (std::string("ours") + c.rotate + ".png");
    const CommandResult result = Render({"--input", clip, "--output", ours, "--frames", "1"});
    ASSERT_EQ(result.exitCode, 0) << c.rotate << ": " << result.err;
    EXPECT_NE(result.out.find("(" + std::to_string(c.width) + "x" + std::to_string(c.height) + ","), std::string::npos)
        << c.rotate << ": " << result.out;
    const ffglhost::Image picture = ReadPicture(ours);
    ASSERT_EQ(picture.width, c.width) << c.rotate;
    EXPECT_TRUE(kyvitest::ImagesNear(picture, ReadPicture(theirs), 2)) << c.rotate;
  }
}

// A grey ramp across 880 pixels through every 10-bit level of limited-range
// video, 64 to 940: 877 levels, where 8 bits hold 220.
constexpr int kRampWidth = 880;
int RampLevel(int x) { return 64 + static_cast<int>(std::lround(x * 876.0 / (kRampWidth - 1))); }

void MakeTenBitRamp(const std::string& path, const std::string& raw) {
  std::vector<std::uint16_t> planes;
  for (int plane = 0; plane < 3; ++plane)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < kRampWidth; ++x) planes.push_back(static_cast<std::uint16_t>(plane == 0 ? RampLevel(x) : 512));
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(planes.data()),
                                             static_cast<std::streamsize>(planes.size() * sizeof(std::uint16_t)));
  Ffmpeg({"-f", "rawvideo", "-pix_fmt", "yuv444p10le", "-s", std::to_string(kRampWidth) + "x4", "-r", "10", "-i", raw,
          "-c:v", "libx264", "-qp", "0", "-colorspace", "bt709", "-color_range", "tv", path});
}

// The first row's 10-bit luma as the ffmpeg command decodes it.
std::vector<int> TenBitLuma(const std::string& path) {
  const CommandResult decoded = kyvitest::RunCommand(
      {"/usr/bin/ffmpeg", "-v", "error", "-i", path, "-frames", "1", "-f", "rawvideo", "-pix_fmt", "yuv444p10le", "-"});
  std::vector<int> luma;
  for (int x = 0; x < kRampWidth && (x + 1) * 2 <= static_cast<int>(decoded.out.size()); ++x) {
    std::uint16_t value;
    std::memcpy(&value, decoded.out.data() + 2 * x, sizeof value);
    luma.push_back(value);
  }
  return luma;
}

TEST(RenderPicture, KeepsEveryLevelOfTenBitFootage) {
  kyvitest::ScratchDir scratch;
  MakeTenBitRamp(scratch / "ramp.mkv", scratch / "ramp.yuv");
  ASSERT_EQ(TenBitLuma(scratch / "ramp.mkv")[100], RampLevel(100));
  struct Case {
    const char* what;
    std::string output;
    std::vector<std::string> extra;
  };
  const std::vector<Case> cases = {
      {"lossless 10-bit H.264", scratch / "ramp.mp4", {"--pix-fmt", "yuv444p10le", "--crf", "0"}},
      {"ProRes 4444", scratch / "ramp.mov", {}},
      {"16-bit PNG", scratch / "ramp.png", {"--frames", "1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--input", scratch / "ramp.mkv", "--output", c.output};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const CommandResult result = Render(arguments);
    ASSERT_EQ(result.exitCode, 0) << c.what << ": " << result.err;
    const std::vector<int> luma = TenBitLuma(c.output);
    ASSERT_EQ(luma.size(), static_cast<std::size_t>(kRampWidth)) << c.what;
    int worst = 0;
    for (int x = 0; x < kRampWidth; ++x) worst = std::max(worst, std::abs(luma[x] - RampLevel(x)));
    EXPECT_LE(worst, 1) << c.what;
    EXPECT_GE(std::set<int>(luma.begin(), luma.end()).size(), 870u) << c.what;
  }
  EXPECT_EQ(Probe(scratch / "ramp.png", "v", "pix_fmt"), "rgba64be\n");
}

}  // namespace
