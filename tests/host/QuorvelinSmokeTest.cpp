// The real plugin through the host, end to end: it loads, renders the demo
// clip without GL errors or GL state left behind, and renders the same
// pictures twice in a row (its clock follows host time).
#include "host/DemoClip.h"
#include "host/Host.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "tests/support/PictureMeasures.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using ffglhost::Image;

std::vector<Image> RenderDemo(ffglhost::Host& host, const ffglhost::PluginLibrary& library, int frames) {
  ffglhost::PluginInstance instance(library, host, 64, 36);
  EXPECT_TRUE(instance.InstantiationReport().Clean()) << instance.InstantiationReport().Summary();
  instance.SetParameterText("Scope", "Person");
  instance.SetParameterText("Material", "Sparks");
  std::vector<Image> out;
  for (int frame = 0; frame < frames; ++frame) {
    ffglhost::FrameSettings settings;
    settings.time = 1.0 + frame / 30.0;
    const ffglhost::FrameResult result = instance.Process(ffglhost::DemoFrame(settings.time, 64, 36), settings);
    EXPECT_TRUE(result.Succeeded()) << "frame " << frame;
    EXPECT_TRUE(result.report.Clean()) << "frame " << frame << ": " << result.report.Summary();
    out.push_back(result.output);
  }
  return out;
}

TEST(QuorvelinThroughTheHost, RendersTheDemoCleanlyAndReproducibly) {
  setenv("FX_DEMO_CLOCK", "1", 1);
  ffglhost::Host host;
  ffglhost::PluginLibrary library(kyvitest::QuorvelinPath());
  EXPECT_EQ(library.Identity().uniqueId, "KV7Q");
  const std::vector<Image> first = RenderDemo(host, library, 4);
  const std::vector<Image> second = RenderDemo(host, library, 4);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(kyvitest::ImagesNear(first[i], second[i], 0)) << i;
  // The effect drew something of its own: lines over the figure, not the
  // input passed through.
  const Image input = ffglhost::DemoFrame(1.0 + 3 / 30.0, 64, 36);
  EXPECT_GT(kyvitest::DifferingPixels(first.back(), input, 8), 20);
}

TEST(QuorvelinThroughTheHost, RenderCommandGivesTheSameStillTwice) {
  kyvitest::ScratchDir scratch;
  std::vector<std::string> stills;
  for (const char* name : {"a.png", "b.png"}) {
    const kyvitest::CommandResult result = kyvitest::RunCommand(
        {kyvitest::RenderCommandPath(), "--output", scratch / name, "--size", "64x36", "--frames", "3", "--start",
         "2", "--set", "Material=Sparks", "--set", "Scope=Person"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "") << "no GL problem may be reported";
    std::ifstream file(scratch / name, std::ios::binary);
    stills.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  EXPECT_FALSE(stills[0].empty());
  EXPECT_EQ(stills[0], stills[1]);
}

}  // namespace
