// The Windows DLL in a Windows process (the Windows test host under Wine,
// run once by the windows_host_under_wine fixture) against the Linux library
// in the Linux host: the same frames to the pixel, the same parameter table,
// repeated loading without trace, and shader errors reaching the host's log
// callback and the debug output.
#include "CrossHostCases.h"
#include "Host.h"
#include "PluginLibrary.h"
#include "TestSupport.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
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

}  // namespace
