// What switching the memory services on or off costs at set-up: the programs
// each service builds, only the line table's pre variant for the plugin's own
// effect, and a variant that does not build failing the set-up.
#include "tests/memory/MemoryHostFixture.h"

#include "host/HostError.h"

#include <string>

namespace memorytest {
namespace {

// Program objects alive in the current context.
int LivePrograms() {
  int count = 0;
  for (GLuint name = 1; name < 4096; ++name)
    if (glIsProgram(name) == GL_TRUE) ++count;
  return count;
}

// Programs an instance of `path` adds to the context at set-up.
int ProgramsBuiltBy(ffglhost::Host& host, const std::string& path) {
  host.MakeCurrent();
  const int before = LivePrograms();
  ffglhost::PluginLibrary library(path);
  ffglhost::PluginInstance instance(library, host, 64, 48);
  host.MakeCurrent();
  return LivePrograms() - before;
}

class MemoryOffTest : public MemoryHostTest {};

TEST_F(MemoryOffTest, EachServiceBuildsItsOneProgramAndThePluginsEffectOnlyItsLineTable) {
  const int plain = ProgramsBuiltBy(HostGL(), kProbeNone);
  ASSERT_GT(plain, 1);  // the main program and the fixed pass programs
  EXPECT_EQ(ProgramsBuiltBy(HostGL(), kyvitest::QuorvelinPath()), plain + 1);  // pre variant
  EXPECT_EQ(ProgramsBuiltBy(HostGL(), kProbeTrail), plain + 1);  // state variant
  EXPECT_EQ(ProgramsBuiltBy(HostGL(), kProbeEcho1), plain + 1);  // copy-scaled
  EXPECT_EQ(ProgramsBuiltBy(HostGL(), kProbePre), plain + 1);    // pre variant
  EXPECT_EQ(ProgramsBuiltBy(HostGL(), kProbeAll), plain + 3);
}

TEST_F(MemoryOffTest, WithoutMemoryTheMainDrawFindsNothingOnTheMemoryUnits) {
  ProbeSession probe(HostGL(), kProbeNone, 64, 48);
  Frame(probe.instance, kyvitest::SolidImage(64, 48, {90, 90, 90, 255}), 0.0);
  EXPECT_EQ(probe.access.PreTexture(), 0u);
  EXPECT_EQ(probe.access.StateTexture(), 0u);
  for (int echo = 0; echo < 4; ++echo) EXPECT_EQ(probe.access.EchoTexture(echo), 0u);
}

TEST_F(MemoryOffTest, AStateVariantThatDoesNotBuildFailsTheSetUp) {
  ffglhost::PluginLibrary library(kProbeBroken);
  try {
    ffglhost::PluginInstance instance(library, HostGL(), 64, 48);
    ADD_FAILURE() << "the instance was made";
  } catch (const ffglhost::HostError& error) {
    EXPECT_NE(std::string(error.what()).find("Fragment Shader error"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace memorytest
