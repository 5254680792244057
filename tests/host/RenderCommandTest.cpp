// ffgl-render run as users run it, as a child process: clear one-line
// failures that leave no output behind, and renders whose pictures are
// checked against the test effect's expected output.
#include "host/DemoClip.h"
#include "host/MediaReader.h"
#include "host/PngFile.h"
#include "tests/support/RunCommand.h"
#include "host/render/Options.h"
#include "host/render/SequencePattern.h"
#include "host/HostError.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using ffglhost::Image;
using kyvitest::CommandResult;

// Puts the command's own path in front as the first argument, which RunCommand runs as the
// program. The vector is taken by value, so the caller's list is never changed. workingDir is
// passed on to RunCommand; tests give it to check relative default outputs such as out/demo.mp4.
CommandResult Render(std::vector<std::string> arguments, const std::string& workingDir = "") {
  arguments.insert(arguments.begin(), kyvitest::RenderCommandPath());
  return kyvitest::RunCommand(arguments, workingDir);
}

// The --plugin pair goes first. The options after it are still read, so callers can add any others
// in any order.
CommandResult RenderTestEffect(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"--plugin", kyvitest::TestEffectPath()});
  return Render(arguments);
}

// ASSERT_NE in a void helper leaves only this helper when the file cannot be opened. The test then
// goes on and fails later, at the first read of the missing file.
void WritePngFile(const std::string& path, const Image& picture) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ffglhost::WritePng(file, picture, path);
  std::fclose(file);
}

// Reads the picture at its own width and height. When no picture comes back, it gives an empty
// Image, so a comparison that uses it fails instead of dereferencing nothing.
Image ReadPicture(const std::string& path, double seconds = 0.0) {
  ffglhost::MediaReader reader(path);
  return reader.PictureAt(seconds, reader.Width(), reader.Height()).value_or(Image());
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().lexically_relative(folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every case must fail with the exit code from the table, a message holding the expected text,
// exactly one line on standard error with the ffgl-render: prefix, and nothing written to disk.
TEST(RenderCommand, FailsWithOneClearLineAndLeavesNoOutput) {
  kyvitest::ScratchDir scratch;
  // The .png name gets past the extension check, but the text inside cannot be decoded as a
  // picture.
  const std::string notAnImage = scratch / "notes.png";
  std::ofstream(notAnImage) << "plain text\n";
  // A plain file, used below as a parent folder (file/result.png), so creating that folder must
  // fail.
  const std::string aFile = scratch / "file";
  std::ofstream(aFile) << "x";
  // This sits in a subfolder that does not exist yet. The check at the end also proves that no
  // failing case created out/.
  const std::string output = scratch / "out/result.png";
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    std::string message;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {"missing input", {"--input", scratch / "missing.mp4", "--output", output}, "does not exist", 1},
      {"unreadable input", {"--input", notAnImage, "--output", output}, "cannot read " + notAnImage, 1},
      {"not a plugin", {"--plugin", kyvitest::NotAPluginPath(), "--output", output}, "is not an FFGL plugin", 1},
      {"unknown parameter", {"--set", "Brightness=1", "--output", output}, "unknown parameter \"Brightness\"", 1},
      {"unknown label", {"--set", "Channel=Purple", "--output", output}, "has no option \"Purple\"", 1},
      {"value out of range", {"--set", "Gain=2.5", "--output", output}, "out of range 0 to 2", 1},
      {"value not a number", {"--set", "Gain=lots", "--output", output}, "is not a number", 1},
      {"failed instantiation", {"--plugin", kyvitest::BrokenTestEffectPath(), "--output", output},
       "undeclaredGainFactor", 1},
      {"unwritable output", {"--output", aFile + "/result.png"}, "cannot create the folder", 1},
      {"a folder as the parameter file", {"--params", scratch.Path().string(), "--output", output},
       "cannot read the parameter file " + scratch.Path().string() + ": it is a folder", 1},
      {"unknown format", {"--output", scratch / "result.avi"}, "must end in .mp4, .mov, .webm or .png", 1},
      {"codec the container cannot hold", {"--codec", "qtrle", "--output", scratch / "v.mp4"}, "cannot go into .mp4", 1},
      {"pixel format the encoder lacks", {"--pix-fmt", "argb", "--output", scratch / "v.mp4"}, "libx264 takes", 1},
      {"crf for a still", {"--crf", "20", "--output", scratch / "v.png"}, "apply to video outputs", 1},
      {"preset for ProRes", {"--preset", "fast", "--output", scratch / "v.mov"}, "--preset applies to libx264, not prores_ks", 1},
      {"unknown preset", {"--preset", "quick"}, "--preset must be one of ultrafast,", 2},
      {"bad pattern", {"--output", scratch / "f%s.png"}, "one frame number field", 1},
      {"unknown option", {"--colour", "red"}, "unknown option --colour", 2},
      {"bad frame count", {"--frames", "0"}, "--frames must be a whole number", 2},
      {"bad size", {"--size", "640by360"}, "--size must be WIDTHxHEIGHT", 2},
      {"size above the maximum", {"--size", "16385x16"}, "--size must be WIDTHxHEIGHT with each side 1 to 16384", 2},
      {"crf above its range", {"--crf", "64"}, "--crf must be a whole number from 0 to 63, not \"64\"", 2},
      {"crf below its range", {"--crf=-1"}, "--crf must be a whole number from 0 to 63, not \"-1\"", 2},
      {"no duration", {"--duration", "0"}, "--duration must be above 0, not \"0\"", 2},
      {"a bad value after =", {"--frames=0"}, "--frames must be a whole number", 2},
      {"a value given to a switch", {"--quiet=yes"}, "--quiet takes no value", 2},
      {"both overwrite choices", {"-y", "-n"}, "choose either --overwrite", 2},
      {"timed setting without a time", {"--set-at", "Gain=1"}, "--set-at takes TIME:NAME=VALUE", 2},
      {"ramp without an end", {"--set", "Gain=0.."}, "needs both ends", 2},
  };
  // Copied, because the --plugin pair may be inserted below.
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    // Cases that name no plugin use the test effect.
    if (std::find(arguments.begin(), arguments.end(), "--plugin") == arguments.end())
      arguments.insert(arguments.begin(), {"--plugin", kyvitest::TestEffectPath()});
    // Each case runs as its own child process.
    const CommandResult result = Render(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.what << ": " << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
    // Exactly one newline: the message is one finished line, with no second line such as a usage
    // dump.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.what << ": " << result.err;
    // rfind with position 0 only matches at the start, so this is a prefix test.
    EXPECT_EQ(result.err.rfind("ffgl-render: ", 0), 0u) << c.what << ": " << result.err;
  }
  // Nothing but the files the test made: no output, no temporary file.
  const std::vector<std::string> left = FolderEntries(scratch.Path());
  // Only the two files created above may remain. A stray out/ folder, partial output or temporary
  // file fails here.
  for (const std::string& name : left)
    EXPECT_TRUE(name == "notes.png" || name == "file") << "left behind: " << name;
}

// The edges of each limit are accepted, and --name=value reads as
// --name value.
TEST(RenderCommand, OptionLimitsAcceptTheirEdgesAndValuesAfterAnEqualsSign) {
  // ParseOptions is called in-process, so these edges are checked without starting a child. 0 and
  // 63 are the two ends that the crf cases above reject just past.
  EXPECT_EQ(ffglrender::ParseOptions({"--crf", "0"}).crf, 0);
  EXPECT_EQ(ffglrender::ParseOptions({"--crf=63"}).crf, 63);
  // 16384 is the largest side; the failure case uses 16385.
  EXPECT_EQ(ffglrender::ParseOptions({"--size", "16384x1"}).size, std::make_pair(16384, 1));
  // The unit suffix is read, so 1ms is 0.001 seconds. The exact double comparison holds because
  // both sides come from the same literal.
  EXPECT_EQ(ffglrender::ParseOptions({"--duration=1ms"}).duration, 0.001);
  // Only the first equals sign splits an option. --set=Gain=0.5 gives --set the value Gain=0.5,
  // and --output=a=b.png keeps a=b.png as the file name.
  const ffglrender::Options o = ffglrender::ParseOptions({"--frames=3", "--set=Gain=0.5", "--output=a=b.png"});
  EXPECT_EQ(o.frames, 3);
  ASSERT_EQ(o.settings.size(), 1u);
  EXPECT_EQ(o.settings[0].name, "Gain");
  EXPECT_EQ(o.output, "a=b.png");
}

// The whole table is compared byte for byte, so any change of column width, spacing or wording
// changes this expected text.
TEST(RenderCommand, ListsTheParameterTable) {
  const CommandResult result = RenderTestEffect({"--list-params"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            "Kyvi Test Effect (KTST), FFGL 2.1, version 1.0, 2 parameters\n"
            "#  name     display name  type      range   default  options\n"
            "0  Gain     Gain          standard  0 to 2  1\n"
            "1  Channel  Channel       option    0 to 3  All      All | Red | Green | Blue\n");
}

// The input is a PNG, so the output takes the input's 24x12 size and keeps the alpha, which is
// checked through the effect's expected result.
TEST(RenderCommand, RendersAnImageThroughTheEffectKeepingAlpha) {
  kyvitest::ScratchDir scratch;
  // Straight alpha in the file, as image files hold it.
  Image straight = kyvitest::PatternImage(24, 12);
  // The pattern is converted to straight alpha before writing, so the file holds what image files
  // normally hold.
  ffglhost::Unpremultiply(straight);
  WritePngFile(scratch / "in.png", straight);
  // The label "green" is lower case against the option "Green", so option labels are matched
  // without regard to case here.
  const CommandResult result = RenderTestEffect(
      {"--input", scratch / "in.png", "--output", scratch / "out.png", "--set", "Gain=0.5", "--set", "Channel=green"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // With no --size given, the summary must report the input's 24x12.
  EXPECT_NE(result.out.find("Rendered 1 frame (24x12"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(scratch / "out.png"), std::string::npos) << result.out;

  // The expected picture is built from the input as read back, so the file's own rounding is
  // already included.
  Image expected = ReadPicture(scratch / "in.png");
  // Pixels are RGBA bytes, four per pixel: i is red, i+1 green, i+2 blue. Alpha at i+3 is left as
  // it is.
  for (std::size_t i = 0; i < expected.pixels.size(); i += 4) {
    expected.pixels[i] = expected.pixels[i + 2] = 0;
    // Green is halved and rounded to nearest, halves away from zero: 201 becomes 100.5, then 101.
    // Red and blue are zeroed, as Channel=green asks.
    expected.pixels[i + 1] = static_cast<std::uint8_t>(std::lround(expected.pixels[i + 1] * 0.5));
  }
  // Premultiplied -> straight in the file -> premultiplied again: 8-bit
  // rounding on each way.
  EXPECT_TRUE(kyvitest::ImagesNear(ReadPicture(scratch / "out.png"), expected, 2));
}

// Frames are numbered from 1 and taken at 1.0, 1.1 and 1.2 seconds, so 003.png must match the demo
// clip at 1.2 s.
TEST(RenderCommand, HostTimeAdvancesOneFramePerFrameFromTheStart) {
  // The demo clip moves every frame; a sequence from 1.0 s at 10 fps must
  // show, as its third picture, exactly the clip at 1.2 s.
  kyvitest::ScratchDir scratch;
  // %03d gives three-digit, zero-padded names. The seq/ folder does not exist before this call.
  const CommandResult sequence = RenderTestEffect({"--output", scratch / "seq/%03d.png", "--size", "64x36",
                                                   "--start", "1", "--fps", "10", "--frames", "3"});
  ASSERT_EQ(sequence.exitCode, 0) << sequence.err;
  // Numbering starts at 1, not 0.
  EXPECT_EQ(FolderEntries(scratch.Path() / "seq"), (std::vector<std::string>{"001.png", "002.png", "003.png"}));
  const Image third = ReadPicture(scratch / "seq/003.png");
  // Tolerance 1 allows only 8-bit rounding. A wrong host time would move the clip by more.
  EXPECT_TRUE(kyvitest::ImagesNear(third, ffglhost::DemoFrame(1.2, 64, 36), 1));
  // Neighbouring frames differ by more than 8 levels, so the check above could not pass if the
  // clock stood still.
  EXPECT_FALSE(kyvitest::ImagesNear(third, ReadPicture(scratch / "seq/002.png"), 8));

  // The sequence reads back as an input.
  const CommandResult again = RenderTestEffect({"--input", scratch / "seq/%03d.png", "--output", scratch / "last.png",
                                                "--frames", "3", "--fps", "25"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_TRUE(kyvitest::ImagesNear(ReadPicture(scratch / "last.png"), third, 1));
}

// Renders the demo (no --input) into MP4 and reads it back. Without alpha in the file, transparent
// areas must come out as opaque black.
TEST(RenderCommand, WritesAnMp4OverBlack) {
  kyvitest::ScratchDir scratch;
  const CommandResult result =
      RenderTestEffect({"--output", scratch / "clip.mp4", "--size", "64x36", "--frames", "3", "--start", "3"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ffglhost::MediaReader video(scratch / "clip.mp4");
  EXPECT_EQ(video.Width(), 64);
  EXPECT_EQ(video.Height(), 36);
  ASSERT_TRUE(video.FrameRate().has_value());
  // No --fps was given, so the file must carry 30 fps.
  EXPECT_NEAR(*video.FrameRate(), 30.0, 1e-6);
  const Image first = video.PictureAt(0.0, 64, 36).value_or(Image());
  // Transparent corners come out black and opaque.
  EXPECT_EQ(first.At(1, 1), (ffglhost::Rgba8{0, 0, 0, 255}));
  EXPECT_EQ(first.At(62, 34), (ffglhost::Rgba8{0, 0, 0, 255}));
  // The figure (opaque shirt at mid-height) comes through in colour.
  const Image source = ffglhost::DemoFrame(3.0, 64, 36);
  // Counts pixels that are opaque in the source and still clearly red in the output. More than 10
  // means the figure came through in colour, not as black.
  int figure = 0;
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 64; ++x)
      if (source.At(x, y)[3] == 255 && first.At(x, y)[0] > 60) ++figure;
  EXPECT_GT(figure, 10);
  // The only file left is the video, with no temporary or partial files beside it.
  EXPECT_EQ(FolderEntries(scratch.Path()), (std::vector<std::string>{"clip.mp4"}));

  // A video reads back as an input, at its own size and rate by default.
  const CommandResult again = RenderTestEffect({"--input", scratch / "clip.mp4", "--output", scratch / "again/%d.png"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find("Rendered 3 frames (64x36, 30 fps"), std::string::npos) << again.out;
  // Tolerance 1 compares the first re-rendered picture with the first decoded frame.
  EXPECT_TRUE(kyvitest::ImagesNear(ReadPicture(scratch / "again/1.png"), first, 1));
}

// Only the default output names and their folder are checked. The working folder is the scratch
// folder, so the relative out/ is made there.
TEST(RenderCommand, WithoutArgumentsRendersTheDemoToOut) {
  kyvitest::ScratchDir scratch;
  // The full demo takes a while; here only the defaults' shape is checked,
  // through the test effect at a small size.
  const CommandResult demo = Render({"--plugin", kyvitest::TestEffectPath(), "--size", "64x36", "--frames", "4"},
                                    scratch.Path().string());
  ASSERT_EQ(demo.exitCode, 0) << demo.err;
  EXPECT_NE(demo.out.find("-> out/demo.mp4 and out/demo_still.png"), std::string::npos) << demo.out;
  // The out folder itself is created along with both default files.
  EXPECT_EQ(FolderEntries(scratch.Path()), (std::vector<std::string>{"out", "out/demo.mp4", "out/demo_still.png"}));
}

}  // namespace

namespace {

// Parse returns no value for a name with no field, but throws for a malformed or repeated percent
// sequence.
TEST(SequencePattern, NumbersFramesAndRefusesOtherPercentSequences) {
  struct Case {
    const char* pattern;
    long number;
    const char* name;
  };
  // A width pads with zeros even without a leading 0 (a%%b_%3d with 5 gives a%b_005), and %% is a
  // literal percent. A number wider than the width is not cut: 123 with %02d gives x123.
  const Case cases[] = {{"f/%05d.png", 7, "f/00007.png"}, {"%d.png", 12, "12.png"},
                        {"a%%b_%3d.png", 5, "a%b_005.png"}, {"x%02d.png", 123, "x123.png"}};
  for (const Case& c : cases) {
    const auto pattern = ffglrender::SequencePattern::Parse(c.pattern);
    ASSERT_TRUE(pattern.has_value()) << c.pattern;
    EXPECT_EQ(pattern->Name(c.number), c.name);
  }
  // No field at all is not an error: Parse gives no value, so the caller can treat the name as one
  // file.
  EXPECT_FALSE(ffglrender::SequencePattern::Parse("plain.png").has_value());
  // Each of these is rejected: a non-d conversion, two fields, a missing conversion after a width,
  // and a percent sign at the end.
  for (const char* bad : {"%s.png", "%d_%d.png", "%n.png", "%5.png", "%x.png", "end%"})
    EXPECT_THROW(ffglrender::SequencePattern::Parse(bad), ffglhost::HostError) << bad;
}

}  // namespace
