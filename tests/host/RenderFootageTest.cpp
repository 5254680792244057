// ffgl-render on real footage, made for each test with the ffmpeg command
// line: files are never lost, colour and sound come through, renders stop
// where the input stops, and the video outputs keep what they promise.
#include "host/MediaReader.h"
#include "host/render/Options.h"
#include "tests/host/FootageTools.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestSupport.h"

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using ffglhost::Image;
using kyvitest::CommandResult;

using footage::Ffmpeg;
using footage::MakeClip;
using footage::Probe;
using footage::ReadBytes;
using footage::Render;

// ---------------------------------------------------------------- files

TEST(RenderFootage, NeverReplacesTheInputNorAnExistingFileUnlessAsked) {
  // Every way of naming the input as the output must fail, whatever -y says. An existing file is
  // replaced only with -y.
  kyvitest::ScratchDir scratch;
  const std::string clip = scratch / "out/clip.mp4";
  fs::create_directories(scratch.Path() / "out");
  // The clip lives in out/, so the default output name later would collide with it.
  MakeClip(clip, false);
  // The exact bytes, to prove at the end that nothing touched the clip.
  const std::string original = ReadBytes(clip);
  // A link to the clip, so the same file can be reached by a different name.
  fs::create_symlink(clip, scratch / "link.mp4");
  const std::string existing = scratch / "existing.png";
  // A known content, so replacement can be detected byte for byte.
  std::ofstream(existing) << "keep me";
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    std::string message;  // empty: succeeds
  };
  // Four of these name the input: directly, with -y, through the link, and through a path with ..
  // and . in it. The paths are resolved before being compared, so -y never wins over that check.
  const std::vector<Case> cases = {
      {"output is the input", {"--input", clip, "--output", clip}, "it is the input"},
      {"output is the input, even with -y", {"--input", clip, "--output", clip, "-y"}, "it is the input"},
      {"output is the input through a link", {"--input", clip, "--output", scratch / "link.mp4", "-y"}, "it is the input"},
      {"output is the input by another path", {"--input", clip, "--output", scratch / "out/../out/./clip.mp4", "-y"}, "it is the input"},
      {"existing file, no choice, no terminal", {"--output", existing}, "add -y (--overwrite)"},
      {"existing file with -n", {"--output", existing, "-n"}, "not replaced"},
  };
  // Every case here must fail with exit code 1 and a single line on standard error.
  for (const Case& c : cases) {
    const CommandResult result = Render(c.arguments);
    EXPECT_EQ(result.exitCode, 1) << c.what << ": " << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.what << ": " << result.err;
  }
  // The input and the existing file are byte-identical after all the refused runs.
  EXPECT_EQ(ReadBytes(clip), original);
  EXPECT_EQ(ReadBytes(existing), "keep me");

  // With -y the existing file is replaced by a picture.
  ASSERT_EQ(Render({"--output", existing, "-y", "--size", "8x8"}).exitCode, 0);
  EXPECT_NE(ReadBytes(existing), "keep me");

  // The default name of an input that already lives in out/ is another file.
  const CommandResult defaulted = Render({"--input", "out/clip.mp4", "--frames", "2"}, scratch.Path().string());
  ASSERT_EQ(defaulted.exitCode, 0) << defaulted.err;
  EXPECT_NE(defaulted.out.find("-> out/clip_fx.mp4"), std::string::npos) << defaulted.out;
  EXPECT_EQ(ReadBytes(clip), original);
}

// The input and output patterns are the same, so every output frame would overwrite an input
// frame. The run must be refused before any frame is written.
TEST(RenderFootage, ASequenceIsNeverWrittenOverItsOwnFrames) {
  kyvitest::ScratchDir scratch;
  fs::create_directories(scratch.Path() / "seq");
  // 10 fps for 0.3 s gives three pictures, numbered from 001.
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=16x16:r=10:d=0.3", scratch / "seq/%03d.png"});
  const std::string first = ReadBytes(scratch / "seq/001.png");
  const CommandResult result = Render({"--input", scratch / "seq/%03d.png", "--output", scratch / "seq/%03d.png", "-y"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("it is the input"), std::string::npos) << result.err;
  // The first frame is byte-identical, so nothing was written before the refusal.
  EXPECT_EQ(ReadBytes(scratch / "seq/001.png"), first);
}

// ---------------------------------------------------------------- colour

TEST(RenderFootage, PassesFootageThroughWithinTwoLevelsOfFFmpegsOwnDecode) {
  // Smooth pictures (no kinks, so chroma filtering cannot differ much), coded
  // with each matrix and range; a wrong matrix moves saturated colours by
  // tens of levels, point-sampled chroma by several.
  const std::string smooth =
      "color=black:s=192x108:d=0.1:r=10,format=rgb24,"
      "geq=r='128+120*cos(3.1*X/W)':g='40+200*(Y/H)*(X/W)':b='230-200*(Y/H)*(1-X/W)'";
  // matrix is the name passed to -colorspace; range is tv (limited) or pc (full).
  struct Case {
    const char* what;
    std::string source;
    const char* matrix;
    const char* range;
  };
  // One flat saturated colour and one gradient in three codings, so a wrong matrix, range or
  // chroma placement each shows up.
  const Case cases[] = {
      {"pure red, BT.709", "color=0xFF0000:s=64x36:d=0.1:r=10,format=rgb24", "bt709", "tv"},
      {"gradient, BT.709", smooth, "bt709", "tv"},
      {"gradient, BT.601", smooth, "smpte170m", "tv"},
      {"gradient, BT.709 full range", smooth, "bt709", "pc"},
  };
  for (const Case& c : cases) {
    kyvitest::ScratchDir scratch;
    // The scale filter calls the BT.601 matrix bt601, while -colorspace calls it smpte170m, hence
    // the mapping. -qp 0 makes x264 lossless, so only the colour conversion separates the two
    // decodes.
    Ffmpeg({"-f", "lavfi", "-i", c.source, "-vf",
            std::string("scale=out_color_matrix=") + (std::string(c.matrix) == "smpte170m" ? "bt601" : c.matrix) +
                ":out_range=" + c.range + ",format=yuv420p",
            "-colorspace", c.matrix, "-color_range", c.range, "-c:v", "libx264", "-qp", "0", "-frames", "1",
            scratch / "clip.mp4"});
    // FFmpeg's decode with full-resolution chroma, as a PNG.
    Ffmpeg({"-i", scratch / "clip.mp4", "-vf", "scale=flags=bicubic+accurate_rnd+full_chroma_int", "-frames", "1",
            scratch / "ffmpeg.png"});
    // No --plugin or --size: the picture comes back at the clip's size, to be compared with
    // FFmpeg's decode.
    const CommandResult result = Render({"--input", scratch / "clip.mp4", "--output", scratch / "ours.png"});
    ASSERT_EQ(result.exitCode, 0) << c.what << ": " << result.err;
    ffglhost::MediaReader ours(scratch / "ours.png"), theirs(scratch / "ffmpeg.png");
    // Tolerance 2 levels per channel, per the test name.
    EXPECT_TRUE(kyvitest::ImagesNear(*ours.PictureAt(0, ours.Width(), ours.Height()),
                                     *theirs.PictureAt(0, theirs.Width(), theirs.Height()), 2))
        << c.what;
  }
}

// ---------------------------------------------------------------- length

TEST(RenderFootage, StopsWhereTheInputEnds) {
  // Renders stop where the input runs out. Warnings go to standard error, and the summary says how
  // many input pictures were used.
  kyvitest::ScratchDir scratch;
  // The 64x36, 24 fps, one-second clip that the summaries below count on.
  MakeClip(scratch / "clip.mp4", false);
  // A key frame every 4 frames, so a cut file still holds some pictures.
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x90:r=24:d=1", "-c:v", "libx264", "-g", "4", scratch / "clip.mkv"});
  // Two thirds of the file: a damaged end, as a broken copy leaves it.
  const std::string whole = ReadBytes(scratch / "clip.mkv");
  // Multiplying before dividing keeps the integer result exact: 3000 bytes keep the first 2000.
  std::ofstream(scratch / "cut.mkv", std::ios::binary) << whole.substr(0, whole.size() * 2 / 3);
  // A single PNG made from the clip's first frame.
  Ffmpeg({"-i", scratch / "clip.mp4", "-frames", "1", scratch / "still.png"});
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    // The exit code at the check below is 1 when this is empty.
    std::string summary;  // "" when it must fail
    std::string message;  // in standard error
  };
  // 24 pictures at 24 fps give 24 frames and 1.00 s. From 0.5 s, 12 remain. A still gives one
  // frame at the default 30 fps, shown as 0.03 s. A still with --duration 0.5 at 10 fps gives 5
  // frames. 30 frames from 24 pictures holds the last picture for the other 6.
  const std::vector<Case> cases = {
      {"a whole clip", {"--input", scratch / "clip.mp4"}, "Rendered 24 frames (64x36, 24 fps, 1.00 s) from 24 input pictures", ""},
      {"from half way", {"--input", scratch / "clip.mp4", "--start", "0.5"}, "Rendered 12 frames", ""},
      {"a still", {"--input", scratch / "still.png"}, "Rendered 1 frame (64x36, 30 fps, 0.03 s) from 1 input picture", ""},
      {"a still for longer, when asked", {"--input", scratch / "still.png", "--duration", "0.5", "--fps", "10"},
       "Rendered 5 frames (64x36, 10 fps, 0.50 s) from 1 input picture", ""},
      {"past the end", {"--input", scratch / "clip.mp4", "--start", "1.5"}, "", "is at or past the end of"},
      {"a damaged file", {"--input", scratch / "cut.mkv"}, "decoding problem", "warning: frame"},
      {"more frames than there are", {"--input", scratch / "clip.mp4", "--frames", "30"}, "Rendered 30 frames", "held for the other 6"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    // Every case writes the same out.mp4, so -y keeps the previous case's file from stopping the
    // next one.
    arguments.insert(arguments.end(), {"--output", scratch / "out.mp4", "-y"});
    const CommandResult result = Render(arguments);
    EXPECT_EQ(result.exitCode, c.summary.empty() ? 1 : 0) << c.what << ": " << result.err;
    // find of an empty string returns 0, so an empty summary or message check passes, and each
    // case tests only the stream it names.
    EXPECT_NE(result.out.find(c.summary), std::string::npos) << c.what << ": " << result.out;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
  }
  // The damaged file renders only the pictures it still holds.
  const CommandResult cut = Render({"--input", scratch / "cut.mkv", "--output", scratch / "cut/%02d.png"});
  ASSERT_EQ(cut.exitCode, 0) << cut.err;
  // The number of PNGs written from the cut file, which lies strictly between none and the full
  // 24.
  const auto frames = std::distance(fs::directory_iterator(scratch.Path() / "cut"), fs::directory_iterator());
  EXPECT_GT(frames, 0);
  EXPECT_LT(frames, 24);
  // The summary's count must agree with the files actually written.
  EXPECT_NE(cut.out.find("Rendered " + std::to_string(frames) + " frames"), std::string::npos) << cut.out;
}

// Pictures are taken one per input frame at the input rate (25 unless --input-fps says otherwise).
// The default output name comes from the file pattern, or from the folder when the pattern is only
// a number.
TEST(RenderFootage, ImageSequencesPlayAtTheirOwnRateAndNameTheOutputAfterThemselves) {
  kyvitest::ScratchDir scratch;
  fs::create_directories(scratch.Path() / "shots");
  fs::create_directories(scratch.Path() / "frames");
  // Five different pictures: the test pattern moves every frame.
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=32x18:r=5:d=1", scratch / "shots/take_%04d.png"});
  // The same pictures, but the names hold only the number, so the folder must supply the output
  // name.
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=32x18:r=5:d=1", scratch / "frames/%04d.png"});
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string summary;
  };
  // At --fps 50 with no --input-fps, the five pictures last 5/50 = 0.10 s. At input 10 and output
  // 20 fps, each picture covers two frames: 10 frames, 0.50 s. The default input rate of 25 gives
  // 5/25 = 0.20 s.
  const std::vector<Case> cases = {
      {"one picture per frame at --fps", {"--input", "shots/take_%04d.png", "--fps", "50"},
       "Rendered 5 frames (32x18, 50 fps, 0.10 s) from 5 input pictures"},
      {"each picture twice at half the rate", {"--input", "shots/take_%04d.png", "--input-fps", "10", "--fps", "20"},
       "Rendered 10 frames (32x18, 20 fps, 0.50 s) from 5 input pictures"},
      {"FFmpeg's 25 by default", {"--input", "shots/take_%04d.png"}, "Rendered 5 frames (32x18, 25 fps, 0.20 s)"},
      {"named after the sequence", {"--input", "shots/take_%04d.png", "-y"}, "-> out/take.mp4"},
      {"named after its folder", {"--input", "frames/%04d.png"}, "-> out/frames.mp4"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    // Cases named "named..." give no --output, so the default name is what is checked. The others
    // write o.mp4 with -y, so reruns do not stop on an existing file.
    if (std::string(c.what).rfind("named", 0) != 0) arguments.insert(arguments.end(), {"--output", "o.mp4", "-y"});
    // Relative input paths and the default out/ folder resolve against the scratch folder.
    const CommandResult result = Render(arguments, scratch.Path().string());
    EXPECT_EQ(result.exitCode, 0) << c.what << ": " << result.err;
    EXPECT_NE(result.out.find(c.summary), std::string::npos) << c.what << ": " << result.out;
  }
}

// ---------------------------------------------------------------- terminal

// Runs the command with standard input, output and error on a
// pseudo-terminal, as in an interactive shell, with `typed` already typed,
// and returns everything it printed.
std::string RunOnTerminal(const std::vector<std::string>& arguments, const std::string& typed = "") {
  // master is this process's end of the terminal. forkpty gives the child the other end as its
  // controlling terminal and as its standard input, output and error.
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  // Child process: runs the command. execv does not search PATH, so the first argument must be a
  // path.
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit leaves without running the child's copy of the test
    // process's exit handlers.
    _exit(127);
  }
  // Written before any reading, so the bytes wait as keyboard input for the command's prompt. The
  // terminal also echoes them into the captured text.
  if (!typed.empty() && write(master, typed.data(), typed.size()) < 0) return "cannot type";
  std::string text;
  char buffer[4096];
  // Reads until read returns 0 or fails. This happens once the child has exited and its end of the
  // terminal is closed, so the text holds everything it printed.
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(master);
  int status = 0;
  // Reaps the child so no zombie is left. The exit status is not used; callers judge by the
  // printed text.
  waitpid(pid, &status, 0);
  return text;
}

TEST(RenderFootage, TheSummaryStartsOnALineOfItsOwnAfterTheProgressBar) {
  kyvitest::ScratchDir scratch;
  // Long enough for the bar to appear (it waits half a second) on any
  // machine: each of the 120 frames takes the test effect at least 10 ms.
  setenv("KYVI_TEST_EFFECT_FRAME_MS", "10", 1);
  const std::string text = RunOnTerminal({kyvitest::RenderCommandPath(), "--plugin", kyvitest::TestEffectPath(),
                                          "--size", "160x90", "--frames", "120", "--output", scratch / "bar.mp4"});
  // Removed so later tests in this process do not start slowed effects.
  unsetenv("KYVI_TEST_EFFECT_FRAME_MS");
  ASSERT_NE(text.find("frames"), std::string::npos) << text;
  ASSERT_NE(text.find("fps"), std::string::npos) << text;
  const std::size_t summary = text.find("Rendered 120 frames");
  ASSERT_NE(summary, std::string::npos) << text;
  // "] " is taken as the mark of a drawn bar. Without it, the line check below would pass
  // trivially.
  ASSERT_NE(text.find("] "), std::string::npos) << "the bar was never drawn: " << text;
  // What the terminal shows on the summary's line before it: nothing left of
  // the bar once the carriage returns and line clears are applied.
  const std::size_t lineStart = text.rfind('\n', summary);
  std::string before = text.substr(lineStart == std::string::npos ? 0 : lineStart + 1, summary - (lineStart == std::string::npos ? 0 : lineStart + 1));
  // A carriage return puts the cursor back at column 0, so only what follows the last one is still
  // on screen. For example, "[###] 60/120\r\033[K" keeps "\033[K".
  if (const std::size_t cr = before.rfind('\r'); cr != std::string::npos) before.erase(0, cr + 1);
  // \033[K is the three-byte erase-to-end-of-line sequence. Once it is removed, nothing may remain
  // before the summary.
  if (before.rfind("\033[K", 0) == 0) before.erase(0, 3);
  EXPECT_EQ(before, "") << text;

  // --quiet: nothing at all on a clean render.
  const std::string quiet = RunOnTerminal({kyvitest::RenderCommandPath(), "--plugin", kyvitest::TestEffectPath(),
                                           "--size", "640x360", "--frames", "60", "-q", "--output", scratch / "q.mp4"});
  EXPECT_EQ(quiet, "");
}

// The first answer refuses and the second accepts. The file is rewritten before each run, so each
// answer starts from the same content.
TEST(RenderFootage, AsksBeforeReplacingAFileOnATerminal) {
  kyvitest::ScratchDir scratch;
  const std::string existing = scratch / "existing.png";
  for (const char* answer : {"n\n", "y\n"}) {
    std::ofstream(existing) << "keep me";
    const std::string text = RunOnTerminal({kyvitest::RenderCommandPath(), "--plugin", kyvitest::TestEffectPath(),
                                            "--size", "8x8", "--output", existing}, answer);
    EXPECT_NE(text.find(existing + " already exists. Replace? [y/N]"), std::string::npos) << text;
    // The file keeps its content exactly when the answer was n.
    EXPECT_EQ(ReadBytes(existing) == "keep me", answer[0] == 'n') << answer << text;
  }
}

// The script run on an existing build must write only the command's --help text to standard output
// and nothing to standard error.
TEST(RenderFootage, RenderScriptPrintsOnlyWhatTheCommandPrintsWhenAlreadyBuilt) {
  // The tests run after the build, so the quick path applies.
  const fs::path script = fs::path(KYVI_SOURCE_DIR) / "scripts/render.sh";
  // The build folder is taken as two levels above the command's own path.
  const fs::path build = fs::path(kyvitest::RenderCommandPath()).parent_path().parent_path();
  // env sets KYVI_BUILD_DIR for the script without changing this process's environment.
  const CommandResult help = kyvitest::RunCommand({"/usr/bin/env", "KYVI_BUILD_DIR=" + build.string(), "bash", script.string(), "--help"});
  ASSERT_EQ(help.exitCode, 0) << help.err;
  // Exact equality: any line the script printed itself would fail here.
  EXPECT_EQ(help.out, ffglrender::UsageText());
  EXPECT_EQ(help.err, "");
}

// ---------------------------------------------------------------- outputs

TEST(RenderFootage, WritesVideoWithAlphaAndTheChosenEncoding) {
  kyvitest::ScratchDir scratch;
  struct Case {
    const char* what;
    std::string output;
    std::vector<std::string> extra;
    // Probe's output is the two values, each on its own line, in the order codec_name, pix_fmt.
    std::string probe;  // codec_name and pix_fmt
    bool alpha;
  };
  // MP4 carries no alpha by default. MOV gives ProRes 4444 unless --codec qtrle is given. WebM
  // gives VP9 with alpha.
  const std::vector<Case> cases = {
      {"MP4 by default", scratch / "a.mp4", {}, "h264\nyuv420p\n", false},
      {"MP4 with a pixel format", scratch / "b.mp4", {"--pix-fmt", "yuv444p"}, "h264\nyuv444p\n", false},
      {"MOV: ProRes 4444", scratch / "c.mov", {}, "prores\nyuva444p12le\n", true},
      {"MOV: QuickTime Animation", scratch / "d.mov", {"--codec", "qtrle"}, "qtrle\nargb\n", true},
      {"WebM: VP9", scratch / "e.webm", {}, "vp9\nyuv420p\n", true},
  };
  for (const Case& c : cases) {
    // No --input: the demo at 3 s, which has transparent corners and an opaque figure.
    std::vector<std::string> arguments = {"--output", c.output, "--size", "64x36", "--frames", "2", "--start", "3"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const CommandResult result = Render(arguments);
    ASSERT_EQ(result.exitCode, 0) << c.what << ": " << result.err;
    EXPECT_EQ(Probe(c.output, "v", "codec_name,pix_fmt"), c.probe) << c.what;
  }
  // Alpha comes back: transparent corners, the opaque figure. FFmpeg's own
  // VP9 decoder ignores alpha, so WebM is checked through its marker.
  for (const char* name : {"c.mov", "d.mov"}) {
    ffglhost::MediaReader video(scratch / name);
    const Image first = *video.PictureAt(0.0, 64, 36);
    EXPECT_EQ(first.At(1, 1)[3], 0) << name;
    int opaque = 0;
    // Starting at byte 3 and stepping by 4 visits each alpha byte. Fully opaque pixels are
    // counted.
    for (std::size_t i = 3; i < first.pixels.size(); i += 4) opaque += first.pixels[i] == 255;
    EXPECT_GT(opaque, 10) << name;
  }
  // Looks for the ALPHA_MODE=1 tag that ffprobe shows among the WebM stream's tags.
  EXPECT_NE(kyvitest::RunCommand({"/usr/bin/ffprobe", "-v", "error", "-show_streams", scratch / "e.webm"}).out.find("ALPHA_MODE=1"),
            std::string::npos);
  // MP4 starts with its index, so players can start before the end arrives.
  const std::string mp4 = ReadBytes(scratch / "a.mp4");
  // If moov were missing, find would return npos and the comparison would fail.
  EXPECT_LT(mp4.find("moov"), mp4.find("mdat"));
}

// Width and height are each rounded down to even for yuv420p: 33x17 becomes 32x16. The run still
// succeeds and says so in a note on standard error.
TEST(RenderFootage, RoundsAnOddSizeToEvenForFourTwoZeroWithANote) {
  kyvitest::ScratchDir scratch;
  const CommandResult result = Render({"--size", "33x17", "--frames", "1", "--output", scratch / "v.mp4"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("note: yuv420p needs an even size; rendering 32x16 instead of 33x17"), std::string::npos)
      << result.err;
  EXPECT_EQ(Probe(scratch / "v.mp4", "v", "width,height"), "32\n16\n");
  // ProRes 4444 halves no chroma: the size stays.
  ASSERT_EQ(Render({"--size", "33x17", "--frames", "1", "--output", scratch / "v.mov"}).exitCode, 0);
  // The same odd size in a .mov is kept as it is.
  EXPECT_EQ(Probe(scratch / "v.mov", "v", "width,height"), "33\n17\n");
}

TEST(RenderFootage, HigherQualityNumbersMakeSmallerFiles) {
  kyvitest::ScratchDir scratch;
  for (const char* crf : {"10", "40"})
    ASSERT_EQ(Render({"--size", "160x90", "--frames", "6", "--crf", crf, "--output", scratch / (std::string(crf) + ".mp4")}).exitCode, 0);
  // crf 10 keeps more detail than crf 40, so its file is the larger one.
  EXPECT_GT(fs::file_size(scratch / "10.mp4"), fs::file_size(scratch / "40.mp4"));
}

TEST(RenderFootage, ThePresetReachesTheH264Encoder) {
  kyvitest::ScratchDir scratch;
  // x264 writes its settings into the stream: ultrafast searches no
  // sub-pixel motion (subme=0), medium does (subme=7).
  const auto settingsOf = [&](std::vector<std::string> arguments, const std::string& name) {
    // The size, frame count and output go after the preset, so a test can pass any leading
    // options.
    arguments.insert(arguments.end(), {"--size", "64x36", "--frames", "2", "--output", scratch / name});
    const CommandResult result = Render(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::ifstream file(scratch / name, std::ios::binary);
    // The whole file as bytes. The x264 settings text is searched for inside it.
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  // One render with ultrafast and one with no preset at all, which should show the medium
  // settings.
  const std::string fast = settingsOf({"--preset", "ultrafast"}, "fast.mp4");
  const std::string plain = settingsOf({}, "plain.mp4");
  EXPECT_NE(fast.find("subme=0"), std::string::npos);
  EXPECT_NE(plain.find("subme=7"), std::string::npos);
}

// ---------------------------------------------------------------- parameters

TEST(RenderFootage, MovesParametersOverTheRender) {
  kyvitest::ScratchDir scratch;
  const std::string input = scratch / "grey.png";
  // A flat grey input, 8x8, one picture. The source comment above gives its level as 100 per
  // channel.
  Ffmpeg({"-f", "lavfi", "-i", "color=0x646464:s=8x8:d=0.1", "-frames", "1", input});
  // Gain 0 -> 2 over five frames: 0, 0.5, 1, 1.5, 2 times 100; the channel
  // switches to red from 0.3 s of host time at 10 fps (the fourth frame).
  const CommandResult result = Render({"--input", input, "--fps", "10", "--frames", "5", "--set", "gain=0..2",
                                       "--set-at", "0.3s:CHANNEL=red", "--output", scratch / "f/%d.png"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Frames 4 and 5 fall at 0.3 s or later, so only red stays: 1.5 times 100 is 150 and 2 times 100
  // is 200.
  const ffglhost::Rgba8 expected[] = {{0, 0, 0, 255}, {50, 50, 50, 255}, {100, 100, 100, 255}, {150, 0, 0, 255}, {200, 0, 0, 255}};
  for (int frame = 1; frame <= 5; ++frame) {
    ffglhost::MediaReader picture(scratch / ("f/" + std::to_string(frame) + ".png"));
    // The centre pixel of each frame, compared channel by channel within one level.
    const ffglhost::Rgba8 got = picture.PictureAt(0, 8, 8)->At(4, 4);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], expected[frame - 1][c], 1) << "frame " << frame << " channel " << c;
  }
}

TEST(RenderFootage, ListsWhatEveryQuorvelinParameterDoes) {
  const CommandResult result = kyvitest::RunCommand({kyvitest::RenderCommandPath(), "--plugin", kyvitest::QuorvelinPath(), "--list-params"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::istringstream lines(result.out);
  std::string line;
  std::getline(lines, line);  // the plugin's identity
  std::getline(lines, line);  // the heading
  // The column where the meaning text starts, taken from the heading.
  const std::size_t meaning = line.find("what it does");
  ASSERT_NE(meaning, std::string::npos) << line;
  int rows = 0;
  // Each row must reach more than 10 characters past that column, so every parameter has a real
  // description.
  for (; std::getline(lines, line); ++rows)
    EXPECT_GT(line.size(), meaning + 10) << "no meaning: " << line;
  // The number of parameters the plugin is expected to list.
  EXPECT_EQ(rows, 22);
  // Units sit with the range.
  EXPECT_NE(result.out.find("10 to 250 lines"), std::string::npos) << result.out;
}

TEST(RenderFootage, SaysItsVersion) {
  const CommandResult result = kyvitest::RunCommand({kyvitest::RenderCommandPath(), "--version"});
  EXPECT_EQ(result.exitCode, 0);
  // A prefix test: the version text follows the command's name.
  EXPECT_EQ(result.out.rfind("ffgl-render ", 0), 0u) << result.out;
}

}  // namespace
