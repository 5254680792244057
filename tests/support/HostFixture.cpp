/*
 * Keeps a single host for each test suite, created before the suite's first test and deleted after
 * its last; Frame runs one frame at a given time and checks it with non-fatal expectations.
 */
#include "tests/support/HostFixture.h"

namespace kyvitest {

ffglhost::Host* HostTest::host_ = nullptr;

void HostTest::SetUpTestSuite() { host_ = new ffglhost::Host(); }

void HostTest::TearDownTestSuite() {
  delete host_;
  host_ = nullptr;
}

ffglhost::Image HostTest::Frame(ffglhost::PluginInstance& instance, const ffglhost::Image& input, double time) {
  ffglhost::FrameSettings settings;
  settings.time = time;
  const ffglhost::FrameResult result = instance.Process(input, settings);
  EXPECT_TRUE(result.Succeeded()) << "frame at " << time << " s";
  // This is checked even when the frame itself failed, and the output is returned either way.
  EXPECT_TRUE(result.report.Clean()) << "frame at " << time << " s: " << result.report.Summary();
  return result.output;
}

}  // namespace kyvitest
