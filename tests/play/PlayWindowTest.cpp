// ffgl-play run for real in a virtual X server on Mesa's llvmpipe: what its
// window shows, a parameter changed through the panel by scripted mouse
// input, closing the window, and the ways it refuses to start.
#include "host/Image.h"
#include "host/MediaReader.h"
#include "host/PngFile.h"
#include "tests/play/XServer.h"
#include "tests/support/PictureMeasures.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TraceFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ffglhost::Image;
using kyvitest::CommandResult;

constexpr int kSide = 256;

class LivePlay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new kyvitest::XServer;
    failure_ = server_->Start(KYVI_XVFB_PATH);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(failure_, "") << "the virtual X server is needed for these tests";
    // A flat, opaque mid grey: the lines lie straight and evenly spaced, so
    // a column crosses exactly as many as the Lines parameter asks for.
    Image grey(kSide, kSide, ffglhost::Rgba8{128, 128, 128, 255});
    std::FILE* file = std::fopen(input_.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ffglhost::WritePng(file, grey, input_);
    std::fclose(file);
  }

  // ffgl-play on the grey picture, in the scratch folder, with a time limit
  // well above what any run here needs.
  CommandResult Play(std::vector<std::string> arguments, std::vector<std::string> before = {}) const {
    std::vector<std::string> command = {"/usr/bin/timeout", "-k", "10", "120"};
    command.insert(command.end(), before.begin(), before.end());
    command.push_back(KYVI_PLAY_COMMAND_PATH);
    for (const char* a : {"--input", input_.c_str(), "--size", "256x256", "--no-vsync"}) command.emplace_back(a);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return kyvitest::RunCommand(command, scratch_.Path().string());
  }

  std::string Script(const std::string& text, const std::string& name = "script.txt") const {
    const std::string path = scratch_ / name;
    std::ofstream(path) << text;
    return path;
  }

  // A test picture over clicks at 120 bpm, `seconds` long: clicks.mkv.
  std::string ClickClip(double seconds) const {
    const std::string clip = scratch_ / "clicks.mkv", length = std::to_string(seconds);
    kyvitest::MakeSound(scratch_ / "clicks.wav", kyvitest::ClickExpression(120.0), seconds);
    const CommandResult made = kyvitest::RunCommand({"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                                     "testsrc2=size=64x36:rate=25:duration=" + length, "-i",
                                                     scratch_ / "clicks.wav", "-c:v", "mpeg4", "-c:a", "aac", clip});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return clip;
  }

  static Image Read(const std::string& path, int width, int height) {
    ffglhost::MediaReader reader(path);
    return reader.PictureAt(0.0, width, height).value_or(Image());
  }
  static Image Read(const std::string& path) {
    ffglhost::MediaReader reader(path);
    return Read(path, reader.Width(), reader.Height());
  }

  static kyvitest::XServer* server_;
  static std::string failure_;
  kyvitest::ScratchDir scratch_;
  std::string input_ = scratch_ / "grey.png";
};

kyvitest::XServer* LivePlay::server_ = nullptr;
std::string LivePlay::failure_;

TEST_F(LivePlay, TheWindowShowsTheEffectAndMixZeroShowsTheInputUnchanged) {
  const CommandResult effect = Play({"--seconds", "2", "--set", "Lines=20", "--set", "Line=0", "--snapshot",
                                     "effect.png", "--window-snapshot", "window.png"});
  ASSERT_EQ(effect.exitCode, 0) << effect.err;
  const CommandResult dry = Play({"--seconds", "1", "--set", "Mix=0", "--snapshot", "dry.png"});
  ASSERT_EQ(dry.exitCode, 0) << dry.err;

  const Image input = Read(input_);
  const Image lines = Read(scratch_ / "effect.png");
  ASSERT_EQ(lines.width, kSide);
  EXPECT_TRUE(kyvitest::ImagesNear(Read(scratch_ / "dry.png"), input, 1)) << "Mix 0 is the input itself";
  EXPECT_GT(kyvitest::MeanDifference(lines, input), 40.0) << "the effect replaces the grey with lines";
  EXPECT_NEAR(kyvitest::LinesInColumn(lines, kSide / 2), 20, 1);

  // The window: the panel on the left, the picture scaled to fill its
  // height, so a column at the right crosses the same 20 lines.
  const Image window = Read(scratch_ / "window.png");
  ASSERT_GT(window.width, 600);
  EXPECT_NEAR(kyvitest::LinesInColumn(window, window.width - 40), 20, 1);
}

TEST_F(LivePlay, AShortClipWithSoundPlaysInALoop) {
  // 0.4 s of a moving test picture (25 fps) with a tone, played on a clock
  // that moves 0.1 s a frame until the script closes the window at 0.9 s:
  // the picture shown last comes from the third pass, however slowly frames
  // are drawn, and the decoding thread, at most five pictures ahead, cannot
  // have reached the end of that pass at 1.2 s.
  const std::string clip = scratch_ / "clip.mkv";
  const CommandResult made = kyvitest::RunCommand(
      {"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=256x256:rate=25:duration=0.4", "-f",
       "lavfi", "-i", "sine=duration=0.4", "-c:v", "mpeg4", "-c:a", "aac", clip});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const CommandResult run = kyvitest::RunCommand({"/usr/bin/timeout", "-k", "10", "120", KYVI_PLAY_COMMAND_PATH,
                                                  "--input", clip, "--step", "0.1", "--script",
                                                  Script("0.85 close\n"), "--snapshot", "clip.png"},
                                                 scratch_.Path().string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find(", looped 2 times"), std::string::npos) << run.out;
  EXPECT_EQ(Read(scratch_ / "clip.png").width, kSide) << "the clip's own size";
}

// The number after "Lines =" in a saved parameter file; -1 without one.
double SavedLines(const std::string& path) {
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    std::istringstream words(line);
    std::string name, equals;
    double value = 0.0;
    if (words >> name >> equals >> value && name == "Lines" && equals == "=") return value;
  }
  return -1.0;
}

TEST_F(LivePlay, AClickOnTheLinesSliderChangesThePictureAndIsSavedWithTheParameters) {
  // A snapshot, a click a quarter of the way along the Lines slider (10 to
  // 250: about 70 lines), another snapshot, the parameters saved, closed.
  const std::string script = Script(
      "0.5 key s\n"
      "0.6 click Lines 0.25\n"
      "0.7 key s\n"
      "0.8 key ctrl+s\n"
      "0.9 close\n");
  const CommandResult run = Play({"--set", "Lines=20", "--set", "Line=0", "--script", script});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Image before = Read(scratch_ / "ffgl-play-001.png");
  const Image after = Read(scratch_ / "ffgl-play-002.png");
  ASSERT_EQ(before.width, kSide);
  ASSERT_EQ(after.width, kSide);
  const double saved = SavedLines(scratch_ / "ffgl-play.params");
  EXPECT_NEAR(saved, 10 + 0.25 * 240, 15) << "the slider's value where it was clicked";
  EXPECT_NEAR(kyvitest::LinesInColumn(before, kSide / 2), 20, 1);
  EXPECT_NEAR(kyvitest::LinesInColumn(after, kSide / 2), saved, 0.1 * saved);

  // The saved file starts another run where this one ended, or is loaded
  // into a running one with Ctrl+O.
  const CommandResult again = Play({"--seconds", "1", "--params", "ffgl-play.params", "--snapshot", "again.png"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_TRUE(kyvitest::ImagesNear(Read(scratch_ / "again.png"), after, 0));
  const CommandResult loaded = Play({"--set", "Lines=20", "--script", Script("0.2 key ctrl+o\n0.4 close\n"),
                                     "--snapshot", "loaded.png"});
  ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
  EXPECT_TRUE(kyvitest::ImagesNear(Read(scratch_ / "loaded.png"), after, 0));
}

TEST_F(LivePlay, ClosingTheWindowEndsItCleanlyAndWritesTheLastPicture) {
  // The window is closed from outside once a snapshot shows it has drawn.
  const std::string script = Script("0.1 key s\n");
  auto run = std::async(std::launch::async, [&] { return Play({"--snapshot", "last.png", "--script", script}); });
  const std::filesystem::path drawn = scratch_.Path() / "ffgl-play-001.png";
  for (int i = 0; i < 1200 && !std::filesystem::exists(drawn); ++i)
    if (run.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready) break;
  const CommandResult closed = kyvitest::RunCommand({KYVI_CLOSE_WINDOW_PATH, "ffgl-play", "10"});
  const CommandResult played = run.get();
  EXPECT_EQ(closed.exitCode, 0) << closed.err;
  ASSERT_EQ(played.exitCode, 0) << played.err;
  EXPECT_EQ(Read(scratch_ / "last.png").width, kSide);
}

TEST_F(LivePlay, FollowsTheClipsSoundAsItPlaysAndLinksMoveWithIt) {
  // Eight seconds of clicks at 120 bpm under a test picture, played for six
  // through the test effect: by the last seconds the tempo sent is the
  // clicks', and the linked Gain is twice the onset pulse in every frame.
  const std::string clip = ClickClip(8.0);
  const CommandResult run = kyvitest::RunCommand(
      {"/usr/bin/timeout", "-k", "10", "120", KYVI_PLAY_COMMAND_PATH, clip, "--plugin", kyvitest::TestEffectPath(),
       "--seconds", "6", "--no-vsync", "--trace", "trace.csv", "--link", "Gain=onset:0..2", "--sound"},
      scratch_.Path().string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const kyvitest::Trace trace = kyvitest::ReadTrace(scratch_ / "trace.csv");
  const std::vector<double> time = trace.Column("time"), tempo = trace.Column("tempo"), onset = trace.Column("onset"),
                            gain = trace.Column("Gain");
  ASSERT_GT(time.size(), 20u);
  int hits = 0;
  for (std::size_t i = 0; i < time.size(); ++i) {
    if (time[i] > 4.5) {
      EXPECT_NEAR(tempo[i], 120.0, 1.0) << "at " << time[i];
    }
    EXPECT_NEAR(gain[i], 2.0 * onset[i], 1e-4) << "at " << time[i];
    hits += onset[i] > 0.5;
  }
  EXPECT_GT(hits, 3);
}

TEST_F(LivePlay, TheLinkEditorLinksAParameterToTheSoundAndUnlinksIt) {
  // The menu of Gain (right-click), its list of features, the low band;
  // saved; then in a second run from that file, back to nothing, saved.
  const std::string clip = ClickClip(3.0);
  const auto run = [&](const std::string& script, std::vector<std::string> extra) {
    std::vector<std::string> command = {"/usr/bin/timeout", "-k", "10", "120", KYVI_PLAY_COMMAND_PATH, clip, "--plugin",
                                        kyvitest::TestEffectPath(), "--no-vsync", "--trace", "trace.csv", "--script", Script(script)};
    command.insert(command.end(), extra.begin(), extra.end());
    const CommandResult result = kyvitest::RunCommand(command, scratch_.Path().string());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::ifstream file(scratch_ / "ffgl-play.params");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  };
  const std::string linked = run("0.3 rightclick Gain\n0.6 choose follows\n0.9 choose low\n1.2 key ctrl+s\n1.5 close\n", {});
  EXPECT_NE(linked.find("Gain = link low:0..2\n"), std::string::npos) << linked;
  // Once linked, Gain is the low band over its whole range, frame by frame.
  const kyvitest::Trace trace = kyvitest::ReadTrace(scratch_ / "trace.csv");
  const std::vector<double> gain = trace.Column("Gain"), low = trace.Column("low");
  ASSERT_GT(gain.size(), 10u);
  for (std::size_t i = gain.size() - 5; i < gain.size(); ++i) EXPECT_NEAR(gain[i], 2.0 * low[i], 1e-4) << i;

  const std::string unlinked =
      run("0.3 rightclick Gain\n0.6 choose follows\n0.9 choose nothing\n1.2 key ctrl+s\n1.5 close\n", {"--params", "ffgl-play.params"});
  EXPECT_EQ(unlinked.find("link"), std::string::npos) << unlinked;
  EXPECT_NE(unlinked.find("\nGain = "), std::string::npos) << unlinked;
}

struct Refusal {
  const char* what;
  std::vector<std::string> before;  // put before the command: an environment
  std::vector<std::string> arguments;
  std::string message;
  int exitCode;  // 2 for a command line that cannot be understood
};

TEST_F(LivePlay, RefusesToStartWithOneClearLineAndNoCrash) {
  const std::string notAPicture = scratch_ / "notes.png";
  std::ofstream(notAPicture) << "plain text\n";
  const std::string noScript = scratch_ / "missing.txt";
  const std::vector<Refusal> cases = {
      {"no display", {"/usr/bin/env", "-u", "DISPLAY"}, {}, "no display", 1},
      {"a display that is not there", {"/usr/bin/env", "DISPLAY=:9999"}, {}, "no display", 1},
      {"OpenGL older than 4.1", {"/usr/bin/env", "MESA_GL_VERSION_OVERRIDE=3.3", "MESA_GLSL_VERSION_OVERRIDE=330"}, {},
       "no OpenGL 4.1 core context", 1},
      {"not a plugin", {}, {"--plugin", kyvitest::NotAPluginPath()}, "is not an FFGL plugin", 1},
      {"no such camera", {}, {"--camera", "/dev/kyvi-no-such-camera"}, "cannot read /dev/kyvi-no-such-camera", 1},
      {"no such sound card", {}, {"--audio-in", "alsa:hw:97"}, "cannot listen to --audio-in alsa:hw:97", 1},
      {"a link to no feature", {}, {"--link", "Lines=bass"}, "link Lines=bass: unknown feature \"bass\"", 1},
      {"an unreadable input", {}, {"--input", notAPicture}, "cannot read " + notAPicture, 1},
      {"a missing script", {}, {"--script", noScript}, "cannot read the script " + noScript, 1},
      {"a folder as the script", {}, {"--script", scratch_.Path().string()}, "cannot read the script", 1},
      {"a script line without a time", {}, {"--script", Script("soon close\n", "a.txt")}, "a.txt line 1: \"soon\" is not a time", 1},
      {"a script with an unknown action", {}, {"--script", Script("# start\n0.5 wave\n", "b.txt")}, "b.txt line 2: unknown action \"wave\"", 1},
      {"a script with an unknown key", {}, {"--script", Script("0.5 key F13\n", "c.txt")}, "unknown key \"F13\"", 1},
      {"a script naming no parameter", {}, {"--script", Script("0.5 click Brightness 0.5\n", "d.txt")}, "no parameter \"Brightness\"", 1},
      {"a click beyond the control", {}, {"--script", Script("0.5 click Lines 1.5\n", "e.txt")}, "must be 0 to 1, not 1.5", 1},
      {"an unknown option", {}, {"--colour", "red"}, "unknown option --colour", 2},
      {"an option without its value", {}, {"--size"}, "--size needs a value", 2},
      {"a value given to a switch", {}, {"--no-vsync=yes"}, "--no-vsync takes no value", 2},
      {"no time to run", {}, {"--seconds", "0"}, "--seconds must be a number of seconds above 0, not \"0\"", 2},
      {"a size beyond the limit", {}, {"--size=16385x16"}, "--size must be WIDTHxHEIGHT with each side 1 to 16384", 2},
      {"an input and a camera", {}, {"--input", input_, "--camera", "/dev/video0"}, "--input and --camera cannot be used together", 2},
  };
  for (const Refusal& c : cases) {
    std::vector<std::string> command = c.before;
    command.emplace_back(KYVI_PLAY_COMMAND_PATH);
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    if (c.exitCode != 2) command.insert(command.end(), {"--seconds", "1"});
    const CommandResult run = kyvitest::RunCommand(command, scratch_.Path().string());
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.what;
  }
}

// Without an input it plays the demo clip at the clip's own 640 x 360.
TEST_F(LivePlay, WithoutAnInputItPlaysTheDemoClip) {
  const CommandResult run = kyvitest::RunCommand(
      {"/usr/bin/timeout", "-k", "10", "120", KYVI_PLAY_COMMAND_PATH, "--seconds", "1", "--snapshot", "demo.png"},
      scratch_.Path().string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find(" on the demo clip, "), std::string::npos) << run.out;
  const Image demo = Read(scratch_ / "demo.png");
  EXPECT_EQ(demo.width, 640);
  EXPECT_EQ(demo.height, 360);
}

}  // namespace
