// ffgl-render's frames against the input's time, and what it says: a clip
// whose rate varies loses no picture, options that find nothing to act on
// say so, and encoders say nothing unless something is wrong.
#include "tests/host/FootageTools.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using footage::Ffmpeg;
using footage::Render;
using kyvitest::CommandResult;

// How many times the picture changes along a rendered PNG sequence, the
// first picture included.
int DifferentPictures(const fs::path& folder) {
  std::vector<fs::path> frames;
  for (const auto& entry : fs::directory_iterator(folder)) frames.push_back(entry.path());
  std::sort(frames.begin(), frames.end());
  int changes = 0;
  std::string previous;
  for (const fs::path& frame : frames) {
    std::string bytes = footage::ReadBytes(frame.string());
    changes += bytes != previous;
    previous = std::move(bytes);
  }
  return changes;
}

TEST(RenderTiming, AClipWhoseRateVariesLosesNoPicture) {
  kyvitest::ScratchDir scratch;
  // 50 pictures, each brighter than the last: 30 a second for a second,
  // then 10 a second for two.
  Ffmpeg({"-f", "lavfi", "-i", "nullsrc=s=32x18:r=30:d=3,geq=lum='16+2*N':cb=128:cr=128", "-vf",
          "select='lt(n\\,30)+gte(n\\,30)*not(mod(n-30\\,3))'",
          "-vsync", "vfr", "-c:v", "libx264", "-qp", "0", scratch / "vfr.mp4"});
  const CommandResult all = Render({"--input", scratch / "vfr.mp4", "--output", scratch / "all/%03d.png"});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  EXPECT_NE(all.out.find("30 fps, 2.93 s) from 50 input pictures (a variable frame rate, rendered at its fastest so "
                         "that none is skipped)"),
            std::string::npos)
      << all.out;
  EXPECT_EQ(DifferentPictures(scratch.Path() / "all"), 50);

  // A slower rate asked for cannot show them all, and says how many it left out.
  const CommandResult slower = Render({"--input", scratch / "vfr.mp4", "--output", scratch / "slower/%03d.png", "--fps", "25"});
  ASSERT_EQ(slower.exitCode, 0) << slower.err;
  EXPECT_NE(slower.out.find("from 45 input pictures (5 more fell between frames: the input runs at up to 30 fps)"),
            std::string::npos)
      << slower.out;
  EXPECT_EQ(DifferentPictures(scratch.Path() / "slower"), 45);
}

TEST(RenderTiming, OptionsThatFindNothingToActOnSaySoOnOneLine) {
  kyvitest::ScratchDir scratch;
  footage::MakeClip(scratch / "clip.mp4", false);  // 1 s at 24 fps
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string warning;  // empty: none
  };
  const std::vector<Case> cases = {
      {"a change after the last frame", {"--set-at", "9s:Gain=0"},
       "warning: --set-at 9s:Gain=0 comes after the last frame (at 0.96 s) and changed nothing"},
      {"a change before it", {"--set-at", "0.5s:Gain=0"}, ""},
      {"a sequence's rate for a video", {"--input-fps", "10"}, "warning: --input-fps applies to numbered image sequences"},
      {"more frames than the input has", {"--frames", "30"}, "its last picture is held for the other 6"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--input", scratch / "clip.mp4", "--output", scratch / "out.mp4", "-y"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CommandResult result = Render(arguments);
    ASSERT_EQ(result.exitCode, 0) << c.what << ": " << result.err;
    if (c.warning.empty()) {
      EXPECT_EQ(result.err, "") << c.what;
      continue;
    }
    EXPECT_NE(result.err.find(c.warning), std::string::npos) << c.what << ": " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.what << ": " << result.err;
  }
}

TEST(RenderTiming, H265StaysQuietAndIsListedAmongTheEncoders) {
  kyvitest::ScratchDir scratch;
  const CommandResult result = Render({"--codec", "libx265", "--size", "64x36", "--frames", "2", "-q", "--output", scratch / "h.mp4"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out + result.err, "");
  EXPECT_EQ(footage::Probe(scratch / "h.mp4", "v", "codec_name"), "hevc\n");
  const CommandResult help = kyvitest::RunCommand({kyvitest::RenderCommandPath(), "--help"});
  EXPECT_NE(help.out.find("libx265"), std::string::npos);
}

}  // namespace
