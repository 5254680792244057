// The plugin with both instruments switched on, the way a user switches
// them: environment variables set before the library is loaded. Frames stay
// clean, the timers' report reaches standard error after 30 frames, from the
// plugin in a host and from the render command, and the performance log
// gets its line once 5 s have passed. (Frames on the software renderer are
// slow, so these stop at the first report; the count per 30 frames is
// checked with the timers alone.)
#include "host/Host.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

namespace {

const std::regex kReportLine(
    R"(passes ms: stab \d+\.\d{3} fields \d+\.\d{3} hist \d+\.\d{3} pre \d+\.\d{3} state \d+\.\d{3} main \d+\.\d{3} blit \d+\.\d{3} debris \d+\.\d{3}\n)");

int ReportLines(const std::string& text) {
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), kReportLine),
                                        std::sregex_iterator()));
}

TEST(PluginDiagnostics, BothInstrumentsOnKeepFramesCleanAndReportAfterThirtyFrames) {
  kyvitest::ScratchDir scratch;
  // The log's folder must exist for FX_PERF to switch the log on.
  const std::filesystem::path folder = scratch.Path() / "Documents" / "KyvFX";
  std::filesystem::create_directories(folder);
  setenv("FX_PASS_TIMES", "1", 1);
  setenv("FX_PERF", "1", 1);
  setenv("HOME", scratch.Path().c_str(), 1);
  ffglhost::Host host;
  ffglhost::PluginLibrary library(kyvitest::QuorvelinPath());
  ffglhost::PluginInstance instance(library, host, 64, 36);
  instance.SetParameter("Render_Scale", 3.0f);  // 50 %: the blit group draws too
  const ffglhost::Image input = kyvitest::PatternImage(64, 36);
  testing::internal::CaptureStderr();
  const auto firstFrame = std::chrono::steady_clock::now();  // the log's first window starts in it
  for (int frame = 0; frame < 31; ++frame) {
    ffglhost::FrameSettings settings;
    settings.time = frame / 30.0;
    const ffglhost::FrameResult result = instance.Process(input, settings);
    EXPECT_TRUE(result.Succeeded()) << "frame " << frame;
    EXPECT_TRUE(result.report.Clean()) << "frame " << frame << ": " << result.report.Summary();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReportLines(err), 1) << err;

  // A frame after the log's first 5 s window writes its line.
  std::this_thread::sleep_until(firstFrame + std::chrono::milliseconds(5500));
  ffglhost::FrameSettings later;
  later.time = 31 / 30.0;
  EXPECT_TRUE(instance.Process(input, later).report.Clean());
  std::ifstream log(folder / "perf.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_NE(text.find("Kyvi Quorvelin"), std::string::npos) << text;
  EXPECT_NE(text.find(" 64x36 "), std::string::npos) << text;
  EXPECT_NE(text.find("scale  50%"), std::string::npos) << text;
  unsetenv("FX_PASS_TIMES");
  unsetenv("FX_PERF");
}

TEST(PluginDiagnostics, RenderCommandPrintsTheReportAfterThirtyFrames) {
  kyvitest::ScratchDir scratch;
  setenv("FX_PASS_TIMES", "1", 1);
  const kyvitest::CommandResult result = kyvitest::RunCommand(
      {kyvitest::RenderCommandPath(), "--size", "64x36", "--frames", "30", "--output", scratch / "still.png"});
  unsetenv("FX_PASS_TIMES");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReportLines(result.err), 1) << result.err;
}

}  // namespace
