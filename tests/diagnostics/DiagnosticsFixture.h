// What the diagnostics tests share: a host GL context whose errors are
// checked after every test, a clock the test sets by hand, a scratch folder
// standing in for the user's folders, and the GL query names that exist.
#pragma once

#include "host/Host.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace diagtest {

// The diagnostics clock reads this while a DiagnosticsTest runs.
void SetNow(double seconds);
double Now();

// Query names 1..256 that name query objects in the current context.
std::set<unsigned> ExistingQueries();

// Some GPU work in the current context (clears of a 1024 x 1024 target),
// so that timestamps around it differ. Leaves GL state as found.
void GpuWork();

// Sets or (null) removes an environment variable.
void SetEnv(const char* name, const char* value);

class DiagnosticsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // Puts HOME in the scratch folder and removes the other folder variables
  // and FX_PERF, so the folder list is [HOME/Documents/KyvFX/]; forgets
  // earlier scans; clock at 1000 s.
  void SetUp() override;
  // No GL error was raised in the host's context.
  void TearDown() override;

  static ffglhost::Host& HostGL() { return *host_; }
  const kyvitest::ScratchDir& Scratch() const { return scratch_; }
  // HOME/Documents/KyvFX/ under the scratch folder, made when asked for.
  std::string MakeHomeFolder() const;

 private:
  static ffglhost::Host* host_;
  kyvitest::ScratchDir scratch_;
};

}  // namespace diagtest
