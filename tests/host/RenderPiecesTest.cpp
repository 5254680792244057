// A long render split into pieces that run anywhere: each piece renders an
// unwritten preroll so the effect's history has built up, pieces split the
// whole by frame number, and the join checks that they fit and writes the
// sound once. Also the choice of the EGL device.
#include "tests/host/FootageTools.h"
#include "tests/support/PictureMeasures.h"
#include "tests/support/TestSupport.h"

#include "host/MediaReader.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using footage::Render;
using kyvitest::CommandResult;

// Puts the render program's path first and runs it with exactly the arguments given, nothing added
// by this file; the join and the device list below are run this way.
CommandResult RenderCommand(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kyvitest::RenderCommandPath());
  return kyvitest::RunCommand(arguments);
}

// ffprobe's answer is prefixed with "0" so that an empty answer reads as 0 frames rather than
// making std::stoi throw; "100\n" becomes "0100\n", and stoi stops at the newline and gives 100.
int VideoFrames(const std::string& path) { return std::stoi("0" + footage::Probe(path, "v:0", "nb_frames")); }

// Every frame of `b` against the same frame of `a`: the largest share of
// pixels differing by more than `levels`, and the frame where it is.
std::pair<double, int> WorstFrame(const std::string& a, const std::string& b, int width, int height, double fps, int levels) {
  // Both files are read at the same size, so their pictures can be compared pixel for pixel.
  ffglhost::MediaReader readerA(a), readerB(b);
  ffglhost::Image pictureA, pictureB;
  std::pair<double, int> worst{0.0, -1};
  // The loop stops at the first frame that either file cannot give, so the shorter file sets how
  // many frames are compared.
  for (int frame = 0;; ++frame) {
    // Each frame is sampled at the middle of its span: at 25 fps frame 0 is read at 0.02 s, so
    // small timestamp differences cannot land on a neighbouring frame.
    const double middle = (frame + 0.5) / fps;
    if (!readerA.PictureAt(middle, width, height, pictureA) || !readerB.PictureAt(middle, width, height, pictureB)) break;
    // The share is the number of differing pixels over the whole picture: at 160x90 that is 14400
    // pixels, so 144 differing pixels give 0.01.
    const double share = static_cast<double>(kyvitest::DifferingPixels(pictureA, pictureB, levels)) / (width * height);
    // The `worst.second < 0` test records the first frame even when its share is 0, so the result
    // names frame -1 only when no frame could be read.
    if (share > worst.first || worst.second < 0) worst = {share, frame};
  }
  return worst;
}

TEST(RenderPieces, ThreeSegmentsRenderedWithGnuParallelAndJoinedAreTheContinuousRender) {
  kyvitest::ScratchDir scratch;
  // The clip runs 4 s at 25 fps, which is 100 frames.
  const std::string clip = scratch / "clip.mp4", full = scratch / "full.mp4", joined = scratch / "joined.mp4";
  // 100 frames do not split evenly into three.
  footage::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x90:r=25:d=4", "-f", "lavfi", "-i", "anoisesrc=d=4:r=48000:seed=3:a=0.3",
          "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", clip});
  // Lossless, so that what is compared is the effect's pictures: two lossy
  // encodings of the very same frames differ by more than 8 levels on a few
  // percent of this sharp picture's pixels wherever their ends differ.
  const std::vector<std::string> common = {"--plugin", kyvitest::QuorvelinPath(), "-i", clip, "-y", "-q",
                                           "--crf", "0", "--preset", "ultrafast"};
  // The continuous render takes the same common options as the pieces, so any difference between
  // the two outputs comes from the splitting.
  std::vector<std::string> continuous = {"-o", full};
  continuous.insert(continuous.end(), common.begin(), common.end());
  const CommandResult one = RenderCommand(continuous);
  ASSERT_EQ(one.exitCode, 0) << one.err;

  // GNU parallel runs the render three times with {} replaced by 1, 2 and 3, so segment K/3 writes
  // partK.mp4. "-S :" runs the jobs on this machine, and "--halt now,fail=1" stops them all once
  // one fails.
  std::vector<std::string> pieces = {"/usr/bin/parallel", "--will-cite", "--halt", "now,fail=1", "-S", ":",
                                     kyvitest::RenderCommandPath(), "--segment", "{}/3", "-o", scratch / "part{}.mp4"};
  pieces.insert(pieces.end(), common.begin(), common.end());
  pieces.insert(pieces.end(), {":::", "1", "2", "3"});
  const CommandResult parallel = kyvitest::RunCommand(pieces);
  ASSERT_EQ(parallel.exitCode, 0) << parallel.err;
  // The pieces are listed out of order, so the join itself must put them in segment order. The
  // clip is passed with -i because the join writes the sound once, from the input.
  const CommandResult join = RenderCommand({"--join", joined, scratch / "part3.mp4", scratch / "part1.mp4",
                                            scratch / "part2.mp4", "-i", clip, "-y"});
  ASSERT_EQ(join.exitCode, 0) << join.err;
  EXPECT_NE(join.out.find("Joined 3 pieces (frames 0 to 99, 100 frames"), std::string::npos) << join.out;

  EXPECT_EQ(VideoFrames(full), 100);
  EXPECT_EQ(VideoFrames(joined), VideoFrames(full));
  // With 66 frames in the first two pieces, the third holds 34 of the 100: the split is 33, 33,
  // 34, and the last piece takes the remainder.
  EXPECT_EQ(VideoFrames(scratch / "part1.mp4") + VideoFrames(scratch / "part2.mp4"), 66);

  // The same packets of sound as the continuous render: none lost or
  // doubled at the seams, and as long within a frame.
  const std::vector<footage::AudioPacket> soundFull = footage::AudioPackets(full), soundJoined = footage::AudioPackets(joined);
  ASSERT_EQ(soundJoined.size(), soundFull.size());
  for (std::size_t i = 0; i < soundFull.size(); ++i) {
    // The packets must match byte for byte and start within 1 ms of each other, so no packet was
    // lost, doubled or shifted at a seam.
    ASSERT_TRUE(soundJoined[i].data == soundFull[i].data) << "sound packet " << i;
    ASSERT_NEAR(soundJoined[i].start, soundFull[i].start, 1e-3) << "sound packet " << i;
  }
  const double soundEnd = soundJoined.back().start + soundJoined.back().length;
  // The sound must end within one frame (0.04 s) of the clip's 4 s.
  EXPECT_NEAR(soundEnd, 4.0, 1.0 / 25);

  const auto [share, frame] = WorstFrame(full, joined, 160, 90, 25.0, 8);
  EXPECT_LE(share, 0.01) << "frame " << frame << " differs from the continuous render by more than 8 levels on "
                         << 100 * share << " % of its pixels";
}

TEST(RenderPieces, PiecesSplitTheFramesByNumberAndTheJoinNamesWhatDoesNotFit) {
  kyvitest::ScratchDir scratch;
  const std::string clip = scratch / "clip.mp4";
  footage::MakeClip(clip, false);
  // Renders the first 10 frames of the clip with the extra options and returns the standard
  // output, which states the frame range the piece covers.
  const auto piece = [&](const std::string& name, std::vector<std::string> extra) {
    std::vector<std::string> arguments = {"-i", clip, "--frames", "10", "-o", scratch / name, "-y"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const CommandResult made = Render(arguments);
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return made.out;
  };
  // Ten frames split into thirds give 3, 3 and 4 frames, the remainder again falling to the last
  // piece.
  EXPECT_NE(piece("a.mp4", {"--segment", "1/3"}).find("frames 0 to 2 of the whole"), std::string::npos);
  EXPECT_NE(piece("b.mp4", {"--segment", "2/3"}).find("frames 3 to 5 of the whole"), std::string::npos);
  EXPECT_NE(piece("c.mp4", {"--segment", "3/3"}).find("frames 6 to 9 of the whole"), std::string::npos);
  // Both are segment 2/3 but differ from b.mp4 in size or encoder preset; the join must refuse to
  // put them in its place.
  piece("small.mp4", {"--segment", "2/3", "--size", "32x18"});
  piece("fast.mp4", {"--segment", "2/3", "--preset", "ultrafast"});
  EXPECT_EQ(VideoFrames(scratch / "c.mp4"), 4);
  // Pieces named by time: 0.25 s at 24 fps is frame 6 of the input.
  piece("head.mp4", {"--frames", "6", "--preroll", "0"});
  // This piece starts at frame 6, the frame where head.mp4 ends, and takes 4 frames, so the two
  // pieces together cover frames 0 to 9. Its 0.5 s preroll is rendered but not written.
  piece("tail.mp4", {"--start", "0.25", "--frames", "4", "--preroll", "0.5"});

  struct Case {
    std::vector<std::string> pieces;
    std::string error;
  };
  // Each case is a gap, a missing end, an overlap, a mismatched piece, a file that is not a piece,
  // or an unreadable one. Each must fail with exit code 1, and its message must name the fault.
  const std::vector<Case> cases = {
      {{"a.mp4", "c.mp4"}, "frames 3 to 5 are missing between " + scratch / "a.mp4" + " (segment 1/3) and " +
                               scratch / "c.mp4" + " (segment 3/3): segment 2/3 is not among the pieces"},
      {{"a.mp4", "b.mp4"}, "segment 3/3 is missing"},
      {{"b.mp4", "c.mp4"}, "segment 1/3 is missing"},
      {{"a.mp4", "b.mp4", "b.mp4", "c.mp4"}, "overlap: frames 3 to 5 are in both"},
      {{"a.mp4", "small.mp4", "c.mp4"}, "the piece " + scratch / "small.mp4" + " (h264 yuv420p 32x18"},
      {{"a.mp4", "fast.mp4", "c.mp4"}, "the piece " + scratch / "fast.mp4" + " was encoded with other settings"},
      {{"a.mp4", "clip.mp4"}, scratch / "clip.mp4" + " is not a piece of a render"},
      {{"a.mp4", "gone.mp4"}, "cannot read the piece " + scratch / "gone.mp4"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--join", scratch / "out.mp4"};
    for (const std::string& name : c.pieces) arguments.push_back(scratch / name);
    const CommandResult joined = RenderCommand(arguments);
    EXPECT_EQ(joined.exitCode, 1) << c.error;
    EXPECT_NE(joined.err.find(c.error), std::string::npos) << joined.err;
    // A refused join must not leave even a partial output behind.
    EXPECT_FALSE(std::filesystem::exists(scratch / "out.mp4")) << c.error;
  }
  // In any order: segments, and pieces named by time.
  for (const std::vector<std::string>& pieces : {std::vector<std::string>{"c.mp4", "a.mp4", "b.mp4"}, {"tail.mp4", "head.mp4"}}) {
    std::vector<std::string> arguments = {"--join", scratch / "out.mp4", "-y"};
    for (const std::string& name : pieces) arguments.push_back(scratch / name);
    const CommandResult joined = RenderCommand(arguments);
    ASSERT_EQ(joined.exitCode, 0) << joined.err;
    EXPECT_EQ(VideoFrames(scratch / "out.mp4"), 10) << pieces[0];
  }
}

// Malformed or conflicting options fail with exit code 2; options that are well formed but cannot
// be met fail with 1.
TEST(RenderPieces, SegmentOptionsThatCannotBeMetAreRefused) {
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    const char* error;
  } cases[] = {
      {{"--segment", "0/3"}, 2, "--segment takes K/N"},
      {{"--segment", "4/3"}, 2, "--segment takes K/N"},
      {{"--segment", "2"}, 2, "--segment takes K/N"},
      {{"--segment", "1/2", "--vary", "Mix=0,1"}, 2, "--vary makes a contact sheet"},
      {{"--join", "x.mp4"}, 2, "needs the pieces"},
      {{"--segment", "1/8", "--frames", "4", "-o", "x.mp4"}, 1, "only 4 frames to split into 8 pieces"},
      {{"--segment", "1/2", "-o", "x.png"}, 1, "a piece is a video"},
  };
  for (const auto& c : cases) {
    const CommandResult result = Render(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.error << ": " << result.err;
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
  }
}

// The listing must include the llvmpipe software device, and choosing "software" must render on
// it.
TEST(RenderDevice, TheSoftwareDeviceIsListedAndChosenAndAMissingOneIsAClearError) {
  const CommandResult list = RenderCommand({"--device", "list"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find("llvmpipe"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("(software)"), std::string::npos) << list.out;

  kyvitest::ScratchDir scratch;
  const CommandResult chosen = Render({"--device", "software", "--frames", "2", "-o", scratch / "x.png"});
  ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
  EXPECT_NE(chosen.out.find(" on llvmpipe"), std::string::npos) << chosen.out;

  // An index with no device behind it must fail with exit code 1 and write no output file.
  const CommandResult missing = Render({"--device", "99", "--frames", "2", "-o", scratch / "y.png"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("--device 99: there is no such EGL device"), std::string::npos) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(scratch / "y.png"));
}

}  // namespace
