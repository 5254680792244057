// The debris programs' sources as their needs lines join them, and a need
// that cannot be met failing the program's build instead of the plugin.
#include "tests/debris/DebrisFixture.h"
#include "tests/support/TextSupport.h"
#include "ffgl/Log.h"
#include "fx/debris/DebrisSources.h"
#include "fx/gpu/PassProgram.h"
#include "kyvi_fx_glsl.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using kyvitest::Count;

// One row per debris pass: its index into the result of DebrisPassSources(), and how many times
// the hash and reach library texts must appear in that pass's joined source, where 0 means the
// pass must not carry that text at all.
struct PassCase {
  const char* name;
  std::size_t index;
  std::size_t hashes;
  std::size_t reaches;
};

TEST(DebrisSources, EachPassHoldsTheFilesItNeedsOnceAndNoOthers) {
  const auto sources = fx::DebrisPassSources();
  // Only the simulation pass takes the hash text and only the bounds pass takes the reach text;
  // atlas, tiles and copy take neither.
  constexpr PassCase cases[] = {{"simulation", fx::kSimulationPass, 1, 0}, {"atlas", fx::kAtlasPass, 0, 0},
                                {"bounds", fx::kBoundsPass, 0, 1},         {"tiles", fx::kTilesPass, 0, 0},
                                {"copy", fx::kCopyPass, 0, 0}};
  for (const PassCase& c : cases) {
    const std::string& source = sources[c.index];
    // GLSL needs the #version line before any other code, so each joined source has to begin with
    // it.
    EXPECT_TRUE(source.starts_with("#version 410 core\n")) << c.name;
    // A count of 2 would mean the same library text was joined twice, which would define its
    // functions twice.
    EXPECT_EQ(Count(source, fxlibglsl::debris_hash), c.hashes) << c.name;
    EXPECT_EQ(Count(source, fxlibglsl::debris_reach), c.reaches) << c.name;
  }
}

TEST(DebrisSources, TheRenderDefinesItsShapeRightAfterVersionThenHashThenReachThenItsOwnText) {
  // Shapes outside 0..8 take the nearest one.
  constexpr std::pair<int, int> shapes[] = {{0, 0}, {4, 4}, {8, 8}, {-3, 0}, {12, 8}};
  for (const auto& [asked, defined] : shapes) {
    SCOPED_TRACE(asked);
    const std::string source = fx::DebrisRenderSource(asked);
    // The defines come before any library text, so both the library and the render's own code can
    // read SHAPE, FLUTTER, SNAP and LIT.
    EXPECT_TRUE(source.starts_with("#version 410 core\n#define SHAPE " + std::to_string(defined) +
                                   "\n#define FLUTTER 1\n#define SNAP 1\n#define LIT 1\n"));
    EXPECT_EQ(Count(source, "#define SHAPE"), 1u);
    // ASSERT rather than EXPECT, because the find() calls below only mean something when each text
    // appears exactly once.
    ASSERT_EQ(Count(source, fxlibglsl::debris_hash), 1u);
    ASSERT_EQ(Count(source, fxlibglsl::debris_reach), 1u);
    const std::size_t hash = source.find(fxlibglsl::debris_hash);
    const std::size_t reach = source.find(fxlibglsl::debris_reach);
    const std::size_t main = source.find("void main()");
    // The order checked is hash before reach, and both before the render's main().
    EXPECT_LT(hash, reach);
    EXPECT_LT(reach, main);
  }
}

using DebrisSourcesOnGL = debristest::DebrisTest;

TEST_F(DebrisSourcesOnGL, ANeedMissingFromTheLibraryFailsTheProgramsBuildAndSaysWhy) {
  // The render's own needs line, with one need the registry does not hold.
  const std::string render(debrisglsl::debris_render);
  const std::string needs = "// needs: debris_hash.glsl debris_reach.glsl";
  // ASSERT so the replace below always has the exact needs line to act on.
  ASSERT_NE(render.find(needs), std::string::npos);
  std::string broken = render;
  // Keeps debris_hash.glsl and swaps debris_reach.glsl for a name that the library does not hold.
  broken.replace(broken.find(needs), needs.size(), "// needs: debris_hash.glsl debris_gone.glsl");
  const std::string source = fx::JoinDebrisSource("debris_render.glsl", broken, "#define SHAPE 1\n");
  // The unmet need shows up as an #error right after the version line, so the GLSL compiler
  // rejects the program. substr only shortens the failure message.
  EXPECT_TRUE(source.starts_with("#version 410 core\n#error ")) << source.substr(0, 200);

  fx::PassProgram program;
  bool built = true;
  std::string log;
  {
    // The capture gathers host log lines only while it exists, so the log is read inside this
    // block.
    const kyvitest::HostLogCapture capture;
    built = program.Compile(source, {"fxTex"}, {"aspect"});
    log = capture.Log();
  }
  EXPECT_FALSE(built);
  // A failed Compile must leave the program not ready as well as return false.
  EXPECT_FALSE(program.IsReady());
  EXPECT_NE(log.find("debris_render.glsl needs debris_gone.glsl, which is not in the library"), std::string::npos)
      << log;
  // A failed shader build must not leave a GL error pending for the host.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
