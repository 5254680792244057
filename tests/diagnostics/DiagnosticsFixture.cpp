/*
 * Holds the state the diagnostics tests share: a hand-set clock that the diagnostics code reads
 * through SetDiagnosticsSecondsSource, one host GL context made for the whole suite, and helpers
 * for environment variables, query names and GPU work. Before each test, SetUp makes the host
 * current, drops earlier GL errors, points HOME into the scratch folder, clears the other folder
 * variables and FX_PERF, forgets earlier perf scans and puts the clock at 1000 s. TearDown checks
 * that the test raised no GL error. TearDownTestSuite deletes the host and detaches the clock.
 */
#include "tests/diagnostics/DiagnosticsFixture.h"

#include "ffgl/GL.h"
#include "fx/diagnostics/PerfScan.h"
#include "fx/diagnostics/SteadyClock.h"

#include <cstdlib>
#include <filesystem>

namespace diagtest {
namespace {

double now = 1000.0;
// A plain function, so it can be handed over as the diagnostics seconds source.
double ReadNow() { return now; }

}  // namespace

void SetNow(double seconds) { now = seconds; }
double Now() { return now; }

std::set<unsigned> ExistingQueries() {
  std::set<unsigned> names;
  // Only names 1..256 are checked, so a query with a higher name would not be listed.
  for (GLuint name = 1; name <= 256; ++name)
    if (glIsQuery(name) == GL_TRUE) names.insert(name);
  return names;
}

void SetEnv(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ffglhost::Host* DiagnosticsTest::host_ = nullptr;

void DiagnosticsTest::SetUpTestSuite() { host_ = new ffglhost::Host(); }

void DiagnosticsTest::TearDownTestSuite() {
  delete host_;
  host_ = nullptr;
  // Detached so that nothing reads ReadNow once the suite is over.
  fx::SetDiagnosticsSecondsSource(nullptr);
}

void DiagnosticsTest::SetUp() {
  host_->MakeCurrent();
  (void)host_->TakeGLErrors();
  SetEnv("HOME", (scratch_ / "home").c_str());
  for (const char* name : {"OneDrive", "USERPROFILE", "PUBLIC", "FX_PERF"}) SetEnv(name, nullptr);
  fx::ResetPerfScan();
  SetNow(1000.0);
  fx::SetDiagnosticsSecondsSource(&ReadNow);
}

void DiagnosticsTest::TearDown() {
  host_->MakeCurrent();
  const auto errors = host_->TakeGLErrors();
  // gtest evaluates the streamed message only on failure, so front() is reached only when errors
  // is not empty.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

std::string DiagnosticsTest::MakeHomeFolder() const {
  const std::string folder = scratch_ / "home/Documents/KyvFX/";
  std::filesystem::create_directories(folder);
  return folder;
}

void GpuWork() {
  GLuint texture = 0, framebuffer = 0;
  GLint previous = 0;
  // The current draw framebuffer is saved so it can be restored at the end, as the header
  // promises.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  // Four clears of a 1024 x 1024 RGBA8 target give the GPU enough work that timestamps around it
  // differ.
  for (int i = 0; i < 4; ++i) glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &texture);
}

}  // namespace diagtest
