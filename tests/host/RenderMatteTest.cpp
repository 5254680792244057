// ffgl-render giving footage without alpha a body: --matte (a second clip or
// image whose brightness or alpha becomes the input's alpha, by time) and
// --key (FFmpeg's keyers). Clips are made with ffmpeg at test time, losslessly,
// so expected alphas and colours are known exactly.
#include "host/MediaReader.h"
#include "tests/host/FootageTools.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using ffglhost::Image;

Image Picture(const std::string& path, ffglhost::SampleDepth depth = ffglhost::SampleDepth::k8) {
  ffglhost::MediaReader reader(path);
  Image picture;
  reader.PictureAt(0.0, reader.Width(), reader.Height(), picture, depth);
  return picture;
}

int AlphaAt(const std::string& path, int x, int y) { return Picture(path).At(x, y)[3]; }

// A lossless RGB clip of one colour: 64x36, 10 fps, 1 s.
void MakeBlueClip(const std::string& path) {
  footage::Ffmpeg({"-f", "lavfi", "-i", "color=c=0x3060C0:s=64x36:r=10:d=1", "-c:v", "ffv1", "-pix_fmt", "bgr0", path});
}

TEST(RenderMatte, TheMattesBrightnessBecomesTheInputsAlphaPictureByPictureAndItsLastPictureIsHeld) {
  kyvitest::ScratchDir scratch;
  const std::string input = scratch / "in.mkv", matte = scratch / "matte.mkv";
  MakeBlueClip(input);
  // Half the size of the input and half as long: white on the left half
  // for its first 0.25 s, then on the right half.
  footage::Ffmpeg({"-f", "lavfi", "-i",
                   "color=black:s=32x18:r=10:d=0.5,"
                   "drawbox=x=0:y=0:w=16:h=18:color=white:t=fill:enable='lt(t,0.25)',"
                   "drawbox=x=16:y=0:w=16:h=18:color=white:t=fill:enable='gte(t,0.25)'",
                   "-c:v", "ffv1", "-pix_fmt", "gray", matte});
  const kyvitest::CommandResult result =
      footage::Render({"-i", input, "--matte", matte, "-o", scratch / "out/%02d.png", "-q"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "ffgl-render: warning: the matte " + matte +
                            " ends at 0.50 s, before the input; its last picture is held for the rest\n");
  for (int frame = 1; frame <= 10; ++frame) {
    const std::string name = scratch / ("out/" + std::string(frame < 10 ? "0" : "") + std::to_string(frame) + ".png");
    const bool left = frame <= 3;  // pictures at 0, 0.1 and 0.2 s
    EXPECT_EQ(AlphaAt(name, 8, 18), left ? 255 : 0) << frame;
    EXPECT_EQ(AlphaAt(name, 56, 18), left ? 0 : 255) << frame;
  }
  // The colour under an opaque matte is the input's own, to the level.
  EXPECT_EQ(Picture(scratch / "out/01.png").At(8, 18), Picture(input).At(8, 18));
}

TEST(RenderMatte, ANumberedMatteRunsAtTheInputsRate) {
  // Three matte pictures, left, left, right: at the input's 10 fps the
  // picture at 0.1 s is the second (left); at an image sequence's usual
  // 25 fps it would already be the third (right, at 0.08 s).
  kyvitest::ScratchDir scratch;
  const std::string input = scratch / "in.mkv";
  MakeBlueClip(input);
  std::filesystem::create_directories(scratch / "matte");
  footage::Ffmpeg({"-f", "lavfi", "-i",
                   "color=black:s=32x18:r=10:d=0.3,"
                   "drawbox=x=0:y=0:w=16:h=18:color=white:t=fill:enable='lt(t,0.15)',"
                   "drawbox=x=16:y=0:w=16:h=18:color=white:t=fill:enable='gte(t,0.15)'",
                   "-pix_fmt", "gray", "-start_number", "1", scratch / "matte/%03d.png"});
  const kyvitest::CommandResult result = footage::Render(
      {"-i", input, "--matte", scratch / "matte/%03d.png", "--frames", "3", "-o", scratch / "out/%d.png", "-q"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(AlphaAt(scratch / "out/2.png", 8, 18), 255);
  EXPECT_EQ(AlphaAt(scratch / "out/3.png", 56, 18), 255);
  EXPECT_EQ(AlphaAt(scratch / "out/3.png", 8, 18), 0);
}

TEST(RenderMatte, TheMatteIsFittedToTheInputAsTheInputIsFittedToTheFrame) {
  kyvitest::ScratchDir scratch;
  const std::string input = scratch / "in.mkv";
  MakeBlueClip(input);
  // A white square still: inside the 64x36 input it covers x 14..49; the
  // input sits at x 32..95 of a 128x36 frame, so the body is x 46..81.
  footage::Ffmpeg({"-f", "lavfi", "-i", "color=white:s=36x36", "-frames:v", "1", "-pix_fmt", "gray", scratch / "square.png"});
  const kyvitest::CommandResult result = footage::Render(
      {"-i", input, "--matte", scratch / "square.png", "--size", "128x36", "--frames", "1", "-o", scratch / "fit.png"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const auto& [x, alpha] : std::vector<std::pair<int, int>>{{10, 0}, {40, 0}, {47, 255}, {64, 255}, {80, 255}, {84, 0}, {110, 0}})
    EXPECT_EQ(AlphaAt(scratch / "fit.png", x, 18), alpha) << "x " << x;

  // A matte with alpha gives its alpha, not its (white) brightness.
  footage::Ffmpeg({"-f", "lavfi", "-i", "color=white:s=32x18,format=rgba,geq=r=255:g=255:b=255:a='if(gte(X,16),255,0)'",
                   "-frames:v", "1", "-pix_fmt", "rgba", scratch / "alpha.png"});
  ASSERT_EQ(footage::Render({"-i", input, "--matte", scratch / "alpha.png", "--frames", "1", "-o", scratch / "a.png"}).exitCode, 0);
  EXPECT_EQ(AlphaAt(scratch / "a.png", 8, 18), 0);
  EXPECT_EQ(AlphaAt(scratch / "a.png", 56, 18), 255);

  // At 16 bits an 8-bit white matte is fully opaque, not 255/256 of it.
  footage::Ffmpeg({"-f", "lavfi", "-i", "color=0x3060C0:s=64x36,format=rgb48le", "-frames:v", "1", scratch / "deep.png"});
  ASSERT_EQ(footage::Render({"-i", scratch / "deep.png", "--matte", scratch / "square.png", "-o", scratch / "d.png"}).exitCode, 0);
  const Image deep = Picture(scratch / "d.png", ffglhost::SampleDepth::k16);
  EXPECT_EQ(deep.At16(32, 18)[3], 65535);
  EXPECT_EQ(deep.At16(4, 18)[3], 0);
}

TEST(RenderMatte, EachKeyerKeysTheFootageItSuits) {
  kyvitest::ScratchDir scratch;
  // A dark red square (x 8..15, y 4..11) on green, and a white one on black.
  const std::string green = scratch / "green.mkv", dark = scratch / "dark.mkv";
  footage::Ffmpeg({"-f", "lavfi", "-i", "color=0x00FF00:s=32x16:r=10:d=0.2,drawbox=x=8:y=4:w=8:h=8:color=0xC03020:t=fill",
                   "-c:v", "ffv1", "-pix_fmt", "bgr0", green});
  footage::Ffmpeg({"-f", "lavfi", "-i", "color=0x080808:s=32x16:r=10:d=0.2,drawbox=x=8:y=4:w=8:h=8:color=0xE0E0E0:t=fill",
                   "-c:v", "ffv1", "-pix_fmt", "bgr0", dark});
  struct Case {
    std::string input, key;
  };
  for (const Case& c : std::vector<Case>{{green, "chromakey=color=0x00FF00:similarity=0.2"},
                                         {green, "colorkey=color=0x00FF00:similarity=0.3"},
                                         {dark, "lumakey=threshold=0:tolerance=0.1"}}) {
    const kyvitest::CommandResult result =
        footage::Render({"-i", c.input, "--key", c.key, "--frames", "1", "-o", scratch / "k.png", "-y", "-q"});
    ASSERT_EQ(result.exitCode, 0) << c.key << ": " << result.err;
    EXPECT_EQ(AlphaAt(scratch / "k.png", 2, 8), 0) << c.key;
    EXPECT_EQ(AlphaAt(scratch / "k.png", 28, 2), 0) << c.key;
    EXPECT_EQ(AlphaAt(scratch / "k.png", 12, 8), 255) << c.key;
  }
}

TEST(RenderMatte, AMatteOrKeyThatCannotWorkFailsWithOneLineBeforeAnythingIsWritten) {
  kyvitest::ScratchDir scratch;
  const std::string input = scratch / "in.mkv", notes = scratch / "notes.txt", output = scratch / "out/x.png";
  MakeBlueClip(input);
  std::ofstream(notes) << "plain text\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {{"-i", input, "--matte", scratch / "missing.mkv", "-o", output}, "--matte " + (scratch / "missing.mkv") + ": input file", 1},
      {{"-i", input, "--matte", notes, "-o", output}, "--matte " + notes + ": cannot read", 1},
      {{"-i", input, "--matte", input, "-o", input, "-y"}, "refusing to write " + input + ": it is the input", 1},
      {{"-i", input, "--matte", notes, "--key", "lumakey", "-o", output}, "choose either --matte or --key", 2},
      {{"--matte", input, "-o", output}, "--matte gives an --input its alpha", 2},
      {{"-i", input, "--key", "hsvkey=hue=120", "-o", output}, "--key takes one of FFmpeg's keyers (chromakey, colorkey, lumakey)", 1},
      {{"-i", input, "--key", "lumakey,scale=2:2", "-o", output}, "--key takes one keyer and its options", 1},
      {{"-i", input, "--key", "chromakey=colour=green", "-o", output}, "FFmpeg refuses --key chromakey=colour=green: ", 1},
      {{"-i", input, "--key", "lumakey=threshold=2", "-o", output}, "out of range", 1},
  };
  const std::string before = footage::ReadBytes(input);
  for (const Case& c : cases) {
    const kyvitest::CommandResult result = footage::Render(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  EXPECT_FALSE(fs::exists(scratch / "out"));
  EXPECT_EQ(footage::ReadBytes(input), before);
}

}  // namespace
