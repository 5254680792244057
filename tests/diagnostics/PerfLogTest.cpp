// The performance log with a clock the test moves: when it switches on and
// off, where it writes, what a line says, and what it leaves in GL.
#include "tests/diagnostics/DiagnosticsFixture.h"

#include "ffgl/GL.h"
#include "host/GLStateSnapshot.h"
#include "fx/diagnostics/Diagnostics.h"
#include "fx/diagnostics/PerfLog.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using diagtest::SetEnv;
using diagtest::SetNow;

// One frame from `start` lasting `cpuMs` on the clock, with some GPU work;
// the GPU is drained afterwards so the next frame finds the timestamps.
void Frame(fx::PerfLog& log, double start, double cpuMs, int width = 1920, int height = 1080,
           float scale = 0.75f) {
  // The clock reads start for FrameStart and start plus cpuMs in seconds for FrameEnd, so the
  // measured CPU time is exactly cpuMs: a start of 1000.0 with 9 ms gives an end at 1000.009.
  SetNow(start);
  log.FrameStart();
  diagtest::GpuWork();
  SetNow(start + cpuMs / 1000.0);
  log.FrameEnd(width, height, scale);
  glFinish();
}

// Binary mode keeps line ends untranslated, and getline drops each '\n'. A missing file fails the
// stream at once and gives an empty vector.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Only regular files count, so an empty folder left behind still gives an empty list; a folder
// that does not exist makes the iterator throw.
std::vector<std::string> FilesUnder(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  return files;
}

// Creates the file, or empties an existing one. The temporary stream closes at the end of the
// statement, so the file is on disk before the next line runs.
void Touch(const std::string& path) { std::ofstream(path) << ""; }

// The date and name columns, then the rest as given.
::testing::AssertionResult LineIs(const std::string& line, const std::string& rest) {
  // The head is 39 characters: 19 for date and time, two spaces, the name padded to 16, then two
  // more spaces. The size check runs first, so substr(39) is never reached on a shorter line.
  static const std::regex kHead(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  Kyvi Quorvelin    )");
  if (line.size() < 39 || !std::regex_match(line.substr(0, 39), kHead) || line.substr(39) != rest)
    return ::testing::AssertionFailure() << "line: \"" << line << "\"\nwanted: \"<date time>  Kyvi Quorvelin    "
                                         << rest << "\"";
  return ::testing::AssertionSuccess();
}

// The line with its GPU figures, which no test can know, as "~".
std::string WithoutGpuFigures(const std::string& line) {
  // Each figure is six characters wide, as the log pads them, for example " -1.00" or "  1.50".
  // Both the mean and the maximum become "~", so the rest of the line can still be compared
  // exactly.
  static const std::regex kGpu(R"(gpu [ 0-9.-]{6} ms \(max [ 0-9.-]{6}\))");
  return std::regex_replace(line, kGpu, "gpu ~ ms (max ~)");
}

// The GPU figures of a line: mean and maximum.
std::pair<double, double> GpuFigures(const std::string& line) {
  const std::size_t at = line.find("gpu ");
  double mean = 0.0, max = 0.0;
  // %lf skips the padding spaces. If the text does not parse, both figures stay 0.0, which the
  // callers' greater-than check then rejects.
  std::sscanf(line.c_str() + at, "gpu %lf ms (max %lf)", &mean, &max);
  return {mean, max};
}

class PerfLogTest : public diagtest::DiagnosticsTest {};

TEST_F(PerfLogTest, AWindowWithoutGpuResultsPrintsMinusOneAndTheExactFigures) {
  const std::string folder = MakeHomeFolder();
  Touch(folder + "perf_on");
  fx::PerfLog log("Kyvi Quorvelin");
  // One frame that starts the window and ends as the line falls due: its
  // GPU pair cannot have been read yet.
  SetNow(1000.0);
  log.FrameStart();
  SetNow(1005.0);
  log.FrameEnd(1920, 1080, 0.75f);
  const auto lines = Lines(folder + "perf.log");
  // A single frame is enough: the line is already in the file when FrameEnd returns, with no later
  // frame to trigger it. 1 frame in 5 s prints as 0.2 fps.
  ASSERT_EQ(lines.size(), 1u);
  // 1 frame in 5 s; CPU 5000 ms for that frame.
  EXPECT_TRUE(LineIs(lines[0], " 1920x1080  scale  75%    0.2 fps  gpu  -1.00 ms (max   0.00)  cpu 5000.00 ms (max 5000.00)"));
}

TEST_F(PerfLogTest, AMarkerInTheSecondFolderOnlyGetsTheLineWithMeansAndMaxima) {
  MakeHomeFolder();
  const std::string second = Scratch() / "onedrive/Documents/KyvFX/";
  fs::create_directories(second);
  // The variable names a second base folder, and only its Documents/KyvFX holds the marker. The
  // checks below show the log picks that folder and writes nothing under home.
  SetEnv("OneDrive", (Scratch() / "onedrive").c_str());
  Touch(second + "perf_on");
  fx::PerfLog log("Kyvi Quorvelin");
  // Six frames a second apart, 2, 4, 6, 2, 4, 6 ms: mean 4, max 6; the last
  // ends at 1005.006, 5.006 s into the window: 6 / 5.006 = 1.2 fps.
  const double cpu[] = {2, 4, 6, 2, 4, 6};
  // Width 640, height 360 and scale 1.0 are what give the "640x360" and "scale 100%" columns
  // expected below.
  for (int i = 0; i < 6; ++i) Frame(log, 1000.0 + i, cpu[i], 640, 360, 1.0f);
  EXPECT_EQ(log.LogFolder(), second);
  EXPECT_FALSE(fs::exists(Scratch() / "home/Documents/KyvFX/perf.log"));
  const auto lines = Lines(second + "perf.log");
  ASSERT_EQ(lines.size(), 1u);
  const std::string line = lines[0];
  EXPECT_TRUE(LineIs(WithoutGpuFigures(line), "  640x360   scale 100%    1.2 fps  gpu ~ ms (max ~)  cpu  4.00 ms (max  6.00)"));
  // Five pairs were read (the sixth was still out), each around real work.
  const auto [mean, max] = GpuFigures(line);
  EXPECT_GT(mean, 0.0) << line;
  EXPECT_GE(max, mean) << line;
}

TEST_F(PerfLogTest, FxPerfWithoutFoldersPointsAtTheFirstAndWritesNothing) {
  SetEnv("FX_PERF", "1");
  fx::PerfLog log("Kyvi Quorvelin");
  // Thirteen frames over 12 s span two windows, yet with no folder on disk the log stays on
  // without creating anything.
  for (int i = 0; i <= 12; ++i) Frame(log, 1000.0 + i, 1.0);
  EXPECT_TRUE(log.Enabled());
  EXPECT_EQ(log.LogFolder(), Scratch() / "home/Documents/KyvFX/");
  EXPECT_TRUE(FilesUnder(Scratch().Path()).empty()) << "and no folder was made";
  EXPECT_FALSE(fs::exists(Scratch() / "home"));
}

TEST_F(PerfLogTest, FxPerfWithAnEmptyFolderListWritesInTheWorkingFolder) {
  // An empty FX_PERF and no HOME leave LogFolder empty, so the file name resolves against the
  // working folder. That is why the working folder is switched to the scratch folder around the
  // frames and put back before the checks.
  SetEnv("FX_PERF", "");
  SetEnv("HOME", nullptr);
  const fs::path before = fs::current_path();
  fs::current_path(Scratch().Path());
  fx::PerfLog log("Kyvi Quorvelin");
  for (int i = 0; i <= 5; ++i) Frame(log, 1000.0 + i, 1.0);
  fs::current_path(before);
  EXPECT_EQ(log.LogFolder(), "");
  EXPECT_EQ(Lines(Scratch() / "perf.log").size(), 1u);
}

TEST_F(PerfLogTest, DeletingTheMarkerStopsWithinThreeSecondsAndRecreatingStartsAFreshWindow) {
  const std::string marker = MakeHomeFolder() + "perf_on";
  const std::string logFile = Scratch() / "home/Documents/KyvFX/perf.log";
  Touch(marker);
  fx::PerfLog log("Kyvi Quorvelin");
  Frame(log, 1000.0, 9.0);
  ASSERT_TRUE(log.Enabled());
  fs::remove(marker);
  double t = 1000.5;
  // Enabled is tested after each frame, so the loop ends on the first frame after the log switched
  // off, or once t passes 1004.0.
  for (; t <= 1004.0 && log.Enabled(); t += 0.5) Frame(log, t, 9.0);
  EXPECT_FALSE(log.Enabled()) << "still measuring 3 s after the marker went";
  // Frames continue to 1008.5, past the 5 s after the first frame when a line would have been due,
  // so the missing file shows nothing was written while off.
  for (; t <= 1008.5; t += 0.5) Frame(log, t, 9.0);
  EXPECT_FALSE(fs::exists(logFile)) << "no line while off";

  // Back on: a window of its own, without the 9-ms frames of before.
  Touch(marker);
  for (int i = 0; i <= 5; ++i) Frame(log, 1010.0 + i, 3.0);
  ASSERT_TRUE(log.Enabled());
  const auto lines = Lines(logFile);
  ASSERT_EQ(lines.size(), 1u);
  // 6 frames in 5.003 s.
  EXPECT_NE(lines[0].find("    1.2 fps"), std::string::npos) << lines[0];
  // A maximum of 3.00 shows that none of the earlier 9 ms frames carried into the new window.
  EXPECT_NE(lines[0].find("cpu  3.00 ms (max  3.00)"), std::string::npos) << lines[0];
}

TEST_F(PerfLogTest, TwoInstancesWriteOneLineEachPerWindowWithTheirOwnFigures) {
  const std::string folder = MakeHomeFolder();
  Touch(folder + "perf_on");
  // Both instances use the same name and the same folder, so their lines go into one file.
  fx::PerfLog big("Kyvi Quorvelin"), small("Kyvi Quorvelin");
  for (int i = 0; i <= 11; ++i) {
    Frame(big, 1000.0 + i, 8.0, 1920, 1080, 0.75f);
    // The small instance's frames start 0.1 s after the big one's, so in each window the big line
    // is written first, giving the alternating order checked below.
    Frame(small, 1000.0 + i + 0.1, 1.0, 640, 360, 1.0f);
  }
  const auto lines = Lines(folder + "perf.log");
  // Twelve frames over 11 s close two windows for each instance, so there are four lines.
  ASSERT_EQ(lines.size(), 4u);
  for (int window = 0; window < 2; ++window) {
    EXPECT_NE(lines[2 * window].find(" 1920x1080  scale  75%"), std::string::npos) << lines[2 * window];
    EXPECT_NE(lines[2 * window].find("cpu  8.00 ms (max  8.00)"), std::string::npos) << lines[2 * window];
    EXPECT_NE(lines[2 * window + 1].find("   640x360   scale 100%"), std::string::npos) << lines[2 * window + 1];
    EXPECT_NE(lines[2 * window + 1].find("cpu  1.00 ms (max  1.00)"), std::string::npos) << lines[2 * window + 1];
  }
}

TEST_F(PerfLogTest, OffMakesNoQueryAndWritesNothing) {
  MakeHomeFolder();
  fx::PerfLog log("Kyvi Quorvelin");
  for (int i = 0; i <= 20; ++i) Frame(log, 1000.0 + i, 1.0);
  EXPECT_FALSE(log.Enabled());
  // Being off means no query objects exist at all. This is checked both through the log and on the
  // GL side.
  EXPECT_FALSE(log.QueriesMade());
  EXPECT_TRUE(diagtest::ExistingQueries().empty());
  EXPECT_TRUE(FilesUnder(Scratch().Path()).empty());
}

TEST_F(PerfLogTest, CleanUpDeletesTheQueriesAndTheNextFrameMakesNewOnes) {
  Touch(MakeHomeFolder() + "perf_on");
  fx::PerfLog log("Kyvi Quorvelin");
  Frame(log, 1000.0, 1.0);
  Frame(log, 1001.0, 1.0);
  const auto made = diagtest::ExistingQueries();
  // Each frame records one start/end pair, so two frames leave four queries.
  ASSERT_EQ(made.size(), 4u) << "two timestamp pairs recorded";
  log.ReleaseGL();
  EXPECT_TRUE(diagtest::ExistingQueries().empty());
  EXPECT_FALSE(log.QueriesMade());
  EXPECT_TRUE(log.Enabled());
  Frame(log, 1002.0, 1.0);
  EXPECT_TRUE(log.QueriesMade());
  // Only one pair after the next frame: the queries are made afresh, not brought back to the
  // earlier count of two pairs.
  EXPECT_EQ(diagtest::ExistingQueries().size(), 2u);
}

TEST_F(PerfLogTest, FramesLeaveTheHostStateAsFound) {
  Touch(MakeHomeFolder() + "perf_on");
  fx::PerfLog log("Kyvi Quorvelin");
  for (int i = 0; i <= 6; ++i) {
    SetNow(1000.0 + i);
    // The snapshot brackets only FrameStart and FrameEnd, with no GPU work or glFinish in between.
    // Seven frames over 6 s include one that writes a line, so the file write is covered too.
    const auto before = ffglhost::GLStateSnapshot::Capture();
    log.FrameStart();
    log.FrameEnd(64, 64, 1.0f);
    const auto changes = before.DifferencesTo(ffglhost::GLStateSnapshot::Capture());
    EXPECT_TRUE(changes.empty()) << changes.front();
  }
}

TEST_F(PerfLogTest, ThePipelineHookLogsTheHostViewportAndRenderScaleNotTheRenderSize) {
  const std::string folder = MakeHomeFolder();
  Touch(folder + "perf_on");
  fx::Diagnostics diagnostics;
  fx::FrameContext ctx;
  ctx.hostViewport = {0, 0, 1920, 1080};
  ctx.renderScale = 0.75f;
  ctx.scaled = true;
  // 1440x810 is 1920x1080 at 0.75; the line must show the host viewport and the scale instead of
  // this size.
  ctx.renderSize = {1440, 810};
  for (int i = 0; i <= 5; ++i) {
    SetNow(1000.0 + i);
    diagnostics.FrameStart(ctx);
    // Each pass group is begun once, as a full pipeline frame would.
    for (int group = 0; group < fx::kPassGroupCount; ++group)
      diagnostics.BeginGroup(static_cast<fx::PassGroup>(group));
    diagnostics.FrameEnd(ctx);
  }
  const auto lines = Lines(folder + "perf.log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("   1920x1080  scale  75%    1.2 fps"), std::string::npos) << lines[0];
  // Release drops the GL queries, yet the log stays switched on.
  diagnostics.Release();
  EXPECT_FALSE(diagnostics.Log().QueriesMade());
  EXPECT_TRUE(diagnostics.Log().Enabled());
}

// Arguments for FormatPerfLine and the exact text it must return.
struct LineCase {
  const char* name;
  int width, height;
  float scale;
  const char* expected;
};

const LineCase kLineCases[] = {
    {"Kyvi Quorvelin", 1920, 1080, 0.75f,
     "2026-01-02 03:04:05  Kyvi Quorvelin     1920x1080  scale  75%    2.0 fps  gpu   1.50 ms (max   2.00)  cpu  3.00 ms (max  4.00)\n"},
    {"A name longer than sixteen", 16, 9, 1.0f,
     "2026-01-02 03:04:05  A name longer th     16x9     scale 100%    2.0 fps  gpu   1.50 ms (max   2.00)  cpu  3.00 ms (max  4.00)\n"},
    {"", 7680, 4320, 0.25f,
     "2026-01-02 03:04:05" "  " "                " "  " " 7680x4320  scale  25%    2.0 fps  gpu   1.50 ms (max   2.00)  cpu  3.00 ms (max  4.00)\n"},
};

TEST(PerfLine, HasTheFixedColumnsForSizeScaleAndAtMostSixteenCharactersOfName) {
  // 10 frames in 5 s; GPU 2 pairs summing 3 ms; CPU 10 frames summing 30 ms.
  const fx::PerfWindow window{30.0, 4.0, 3.0, 2.0, 10, 2};
  // The cases cover a name padded to 16 characters, one cut to its first 16, and an empty one as
  // 16 spaces. The size column keeps the same width for 16x9 and for 7680x4320.
  for (const LineCase& c : kLineCases)
    EXPECT_EQ(fx::FormatPerfLine("2026-01-02 03:04:05", c.name, c.width, c.height, c.scale, 5.0, window),
              c.expected);
}

}  // namespace
