// The fixture the GPU tests that drive a plugin through the headless host
// share: one host (and its GL context) for the whole test suite, and frames
// that must succeed and leave the host's GL state exactly as found.
#pragma once

#include "host/Host.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"

#include <gtest/gtest.h>

namespace kyvitest {

class HostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static ffglhost::Host& HostGL() { return *host_; }

  // One frame at host time `time` seconds. A failure, a GL error or GL state
  // left changed fails the test (saying at which time); the picture the host
  // framebuffer holds afterwards is returned either way.
  static ffglhost::Image Frame(ffglhost::PluginInstance& instance, const ffglhost::Image& input, double time = 0.0);

 private:
  static ffglhost::Host* host_;
};

}  // namespace kyvitest
