// The Windows DLL in a Windows process (the Windows test host under Wine,
// run once by the windows_host_under_wine fixture) against the Linux library
// in the Linux host: the same frames to the pixel, the same parameter table,
// repeated loading without trace, shader errors reaching the host's log
// callback and the debug output, and the performance log written into the
// KyvFX folder of the Wine profile's Documents folder.
#include "tests/windows/host/CrossHostCases.h"
#include "host/Host.h"
#include "host/PluginLibrary.h"
#include "tests/support/TestSupport.h"

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

using ffglhost::Image;

const std::string kOut = KYVI_WINE_OUT;

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The report's lines; fails the test unless the host reached its end.
std::vector<std::string> ReportLines(const std::string& name) {
  std::vector<std::string> lines;
  std::ifstream file(kOut + "/" + name + ".txt");
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  const bool finished = !lines.empty() && lines.back() == "done";
  EXPECT_TRUE(finished) << "the Windows host's " << name << " run did not finish; its standard error:\n"
                        << ReadFile(kOut + "/" + name + ".stderr");
  if (finished) lines.pop_back();
  return lines;
}

std::vector<std::string> Problems(const std::vector<std::string>& lines) {
  std::vector<std::string> problems;
  for (const std::string& line : lines)
    if (line.rfind("problem: ", 0) == 0) problems.push_back(line);
  return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Straight-alpha RGBA, top row first, as any PNG reader gives it.
Image DecodePng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
  png.format = PNG_FORMAT_RGBA;
  Image image(static_cast<int>(png.width), static_cast<int>(png.height));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) return {};
  return image;
}

class WindowsHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // As under Wine: the plugin clock follows host time.
    setenv("FX_DEMO_CLOCK", "1", 1);
  }
};

TEST_F(WindowsHost, RendersEveryCaseToThePixelLikeTheLinuxHostWithCleanGLState) {
  const std::vector<std::string> lines = ReportLines("render");
  EXPECT_EQ(Joined(Problems(lines)), "");

  ffglhost::Host host;
  const ffglhost::PluginLibrary library(kyvitest::QuorvelinPath());
  std::vector<Image> lastFrames;
  for (const crosshost::Case& testCase : crosshost::Cases()) {
    SCOPED_TRACE(testCase.id);
    Image last;
    crosshost::RenderCase(host, library, testCase, [&](int frame, const ffglhost::FrameResult& result) {
      ASSERT_TRUE(result.report.Clean()) << result.report.Summary();
      if (frame < 0 || frame >= crosshost::kFrames) return;
      ASSERT_TRUE(result.Succeeded());
      const std::string name = kOut + "/" + crosshost::FrameName(testCase, frame);
      const Image windows = crosshost::FromRawBytes(ReadFile(name + ".rgba"), crosshost::kWidth, crosshost::kHeight);
      ASSERT_FALSE(windows.Empty()) << name << ".rgba is missing or has the wrong size";
      EXPECT_TRUE(kyvitest::ImagesNear(windows, result.output, 0)) << "frame " << frame;
      last = result.output;
    });
    // The PNG the Windows host wrote shows the same picture, straight alpha, top row first.
    lastFrames.push_back(last);
    const Image png = DecodePng(kOut + "/" + crosshost::FrameName(testCase, crosshost::kFrames - 1) + ".png");
    ffglhost::Unpremultiply(last);
    ffglhost::FlipRows(last);
    EXPECT_TRUE(kyvitest::ImagesNear(png, last, 0)) << "the last frame's PNG";
  }
  // The comparison means something only when the cases draw pictures with
  // structure, each its own: not blank, not one flat colour, not alike.
  for (std::size_t a = 0; a < lastFrames.size(); ++a) {
    const Image& frame = lastFrames[a];
    std::size_t varied = 0;
    for (std::size_t i = 4; i < frame.pixels.size(); i += 4) varied += std::memcmp(&frame.pixels[i], &frame.pixels[0], 4) != 0;
    EXPECT_GT(varied, frame.pixels.size() / 4 / 100) << crosshost::Cases()[a].id << " is nearly one flat colour";
    for (std::size_t b = a + 1; b < lastFrames.size(); ++b)
      EXPECT_NE(frame.pixels, lastFrames[b].pixels) << crosshost::Cases()[a].id << " and " << crosshost::Cases()[b].id;
  }
}

TEST_F(WindowsHost, ReadsTheSameParameterTableAsTheLinuxHost) {
  const ffglhost::PluginLibrary library(kyvitest::QuorvelinPath());
  const std::string windows = ReadFile(kOut + "/table.txt");
  ASSERT_FALSE(windows.empty()) << "the Windows host wrote no parameter table";
  EXPECT_EQ(windows, crosshost::DescribeTable(library));
}

TEST_F(WindowsHost, LoadsRendersAndUnloadsThePluginTwentyTimesInOneProcess) {
  const std::vector<std::string> lines = ReportLines("reload");
  EXPECT_EQ(Joined(Problems(lines)), "");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "rounds: 20"), lines.end()) << Joined(lines);
}

// The broken test plugin's fragment shader names an undeclared variable.
TEST_F(WindowsHost, PassesTheShaderErrorToTheLogCallbackTheDebugOutputAndStandardOutput) {
  const std::vector<std::string> lines = ReportLines("log");
  EXPECT_EQ(Joined(Problems(lines)), "");
  for (const std::string where : {"callback: ", "debug output: ", "instantiation: "}) {
    int found = 0;
    for (const std::string& line : lines)
      found += line.rfind(where, 0) == 0 && line.find("Fragment Shader error: ") != std::string::npos &&
               line.find("undeclaredGainFactor") != std::string::npos;
    EXPECT_EQ(found, 1) << where << "\n" << Joined(lines);
  }
}

// The host rendered five frames in one instance of 256x144 at the default
// render scale (Auto, which is full size that small), the last one 5.5 s after
// the others, with a "perf_on" marker in %USERPROFILE%\Documents\KyvFX\ and
// FX_PERF set. That closes one 5 s window, or two when the first frame alone
// took 5 s (the software renderer compiles shaders on first use).
TEST_F(WindowsHost, AppendsItsPerformanceLinesInTheProfilesDocumentsKyvFXFolder) {
  EXPECT_EQ(Joined(Problems(ReportLines("perf"))), "");
  const std::string path = kOut + "/perf/KyvFX/perf.log";
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  ASSERT_TRUE(lines.size() == 1 || lines.size() == 2) << path << ":\n"
                                                      << Joined(lines) << "the host's standard error:\n"
                                                      << ReadFile(kOut + "/perf.stderr");

  // The name is padded to 16 characters, the width right-aligned in 5 and the
  // height left-aligned in 5, then " scale" and the percentage in 3.
  const std::regex format(
      "(\\d{4})-(\\d\\d)-(\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d)"
      "  Kyvi Quorvelin      256x144   scale 100%"
      "  ( *\\d+\\.\\d) fps"
      "  gpu ( *-?\\d+\\.\\d\\d) ms \\(max ( *\\d+\\.\\d\\d)\\)"
      "  cpu ( *\\d+\\.\\d\\d) ms \\(max ( *\\d+\\.\\d\\d)\\)");
  const auto modified = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(path));
  const std::time_t copied = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(modified));
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, format));

    // Numbers right-aligned in at least their field widths: fps 5, GPU 6, CPU 5.
    const int widths[] = {5, 6, 6, 5, 5};
    for (int i = 0; i < 5; ++i) {
      const std::string field = m[7 + i];
      EXPECT_TRUE(std::ssize(field) == widths[i] || (std::ssize(field) > widths[i] && field[0] != ' ')) << field;
    }
    const double fps = std::stod(m[7]), gpu = std::stod(m[8]), gpuMax = std::stod(m[9]);
    const double cpu = std::stod(m[10]), cpuMax = std::stod(m[11]);
    // At most five frames in a window of at least 5 s.
    EXPECT_GT(fps, 0.0);
    EXPECT_LE(fps, 1.0);
    EXPECT_GT(cpu, 0.0);
    EXPECT_LE(cpu, cpuMax);
    // Either no timestamp pair was ready yet, or real GPU times.
    if (gpu < 0.0) {
      EXPECT_EQ(m[8].str(), " -1.00");
      EXPECT_EQ(m[9].str(), "  0.00");
    } else {
      EXPECT_GT(gpu, 0.0);
      EXPECT_LE(gpu, gpuMax);
    }

    // The local time of writing: a real date, close to when the file was copied out.
    std::tm when{};
    when.tm_year = std::stoi(m[1]) - 1900;
    when.tm_mon = std::stoi(m[2]) - 1;
    when.tm_mday = std::stoi(m[3]);
    when.tm_hour = std::stoi(m[4]);
    when.tm_min = std::stoi(m[5]);
    when.tm_sec = std::stoi(m[6]);
    when.tm_isdst = -1;
    std::tm normalised = when;
    const std::time_t written = std::mktime(&normalised);
    EXPECT_TRUE(normalised.tm_mon == when.tm_mon && normalised.tm_mday == when.tm_mday &&
                normalised.tm_hour == when.tm_hour && normalised.tm_min == when.tm_min &&
                normalised.tm_sec == when.tm_sec)
        << "not a calendar time";
    EXPECT_LT(std::abs(std::difftime(copied, written)), 120.0);
  }
}

}  // namespace
