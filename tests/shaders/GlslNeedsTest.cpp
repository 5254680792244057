// Library files saying what they need: the order joining makes of that, the
// errors for needs that cannot be met, and the real library and pass
// shaders built that way.
#include "ffgl/Log.h"
#include "tests/support/TextSupport.h"
#include "ffgl/ShaderProgram.h"
#include "fx/gpu/Pass.h"
#include "fx/shaders/GlslNeeds.h"
#include "fx/shaders/ShaderLibrary.h"
#include "kyvi_fx_glsl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using fx::shaders::GlslFile;

using kyvitest::Count;

TEST(GlslNeeds, TheNeedsLineIsTheFirstLineOrTheOneAfterVersion) {
  using Names = std::vector<std::string_view>;
  EXPECT_EQ(fx::shaders::NeedsOf("// needs: a.glsl  b.glsl\nfloat x;\n"), (Names{"a.glsl", "b.glsl"}));
  EXPECT_EQ(fx::shaders::NeedsOf("#version 410 core\n// needs: a.glsl\n"), (Names{"a.glsl"}));
  EXPECT_EQ(fx::shaders::NeedsOf("// needs: a.glsl"), (Names{"a.glsl"}));  // no line end
  EXPECT_EQ(fx::shaders::NeedsOf("// needs:\nfloat x;\n"), Names{});
  // Anywhere further down it is only a comment.
  EXPECT_EQ(fx::shaders::NeedsOf("// A file.\n// needs: a.glsl\n"), Names{});
  EXPECT_EQ(fx::shaders::NeedsOf("#version 410 core\n\n// needs: a.glsl\n"), Names{});
}

TEST(GlslNeeds, EveryFileComesOnceAndAfterWhatItNeeds) {
  // top needs mid and base; mid needs base; lone needs nothing.
  const GlslFile library[] = {
      {"top.glsl", "// needs: mid.glsl base.glsl\nT\n"},
      {"lone.glsl", "L\n"},
      {"mid.glsl", "// needs: base.glsl\nM\n"},
      {"base.glsl", "B\n"},
  };
  const fx::shaders::JoinedGlsl joined =
      fx::shaders::JoinNeeds("program", "// needs: top.glsl lone.glsl\nX\n", library);
  ASSERT_TRUE(joined.Ok()) << joined.error;
  EXPECT_EQ(joined.text, "B\n// needs: base.glsl\nM\n// needs: mid.glsl base.glsl\nT\nL\n");
}

TEST(GlslNeeds, AShaderGetsWhatItNeedsRightAfterItsVersionLine) {
  const GlslFile library[] = {
      {"base.glsl", "B\n"},
      {"mid.glsl", "// needs: base.glsl\nM\n"},
      {"unused.glsl", "U\n"},
  };
  const auto joined = fx::shaders::WithNeeds("pass", "#version 410 core\n// needs: mid.glsl\nP\n", library);
  ASSERT_TRUE(joined.Ok()) << joined.error;
  EXPECT_EQ(joined.text, "#version 410 core\nB\n// needs: base.glsl\nM\n// needs: mid.glsl\nP\n");
  // Nothing needed: the text is left as it is.
  EXPECT_EQ(fx::shaders::WithNeeds("pass", "#version 410 core\nP\n", library).text, "#version 410 core\nP\n");
}

TEST(GlslNeeds, ANeedOutsideTheLibraryOrACircleFailsNamingTheFiles) {
  struct Case {
    const char* name;
    std::vector<GlslFile> library;
    std::string error;
  };
  const Case cases[] = {
      {"missing",
       {{"a.glsl", "// needs: b.glsl\n"}, {"b.glsl", "// needs: gone.glsl\n"}},
       "shader library: b.glsl needs gone.glsl, which is not in the library"},
      {"circle",
       {{"a.glsl", "// needs: b.glsl\n"}, {"b.glsl", "// needs: c.glsl\n"}, {"c.glsl", "// needs: a.glsl\n"}},
       "shader library: circular needs: a.glsl -> b.glsl -> c.glsl -> a.glsl"},
      {"itself", {{"a.glsl", "// needs: a.glsl\n"}}, "shader library: circular needs: a.glsl -> a.glsl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fx::shaders::JoinedGlsl joined = fx::shaders::JoinNeeds("program", "// needs: a.glsl\n", c.library);
    EXPECT_EQ(joined.error, c.error);
    EXPECT_TRUE(joined.text.empty());
  }
  const GlslFile library[] = {{"a.glsl", "// needs: a.glsl\n"}};
  EXPECT_EQ(fx::shaders::WithNeeds("pass", "#version 410 core\n// needs: b.glsl\n", library).error,
            "shader library: pass needs b.glsl, which is not in the library");
}

// Found before any GL call, so no context is needed to see it fail.
TEST(GlslNeeds, APassShaderWithAMissingNeedFailsToBuildAndSaysWhy) {
  const kyvitest::HostLogCapture capture;
  ffgl::ShaderProgram program;
  EXPECT_FALSE(fx::CompilePassProgram(program, "#version 410 core\n// needs: library_gone.glsl\nvoid main() {}\n"));
  EXPECT_FALSE(program.IsReady());
  EXPECT_NE(capture.Log().find("needs library_gone.glsl, which is not in the library"), std::string::npos)
      << capture.Log();
}

TEST(ShaderLibrary, HoldsEveryFileItsDeclarationsNeedOnceEachAfterTheFilesItNeeds) {
  const std::string& library = fx::shaders::CommonLibrary();
  ASSERT_FALSE(library.starts_with("#error")) << library.substr(0, 200);
  EXPECT_EQ(fx::shaders::VariantLibrary(), library);
  const auto registry = fx::shaders::Registry();
  auto find = [&](std::string_view name) {
    return std::find_if(registry.begin(), registry.end(), [&](const GlslFile& f) { return f.name == name; });
  };
  std::vector<std::string_view> named = fx::shaders::NeedsOf(fxlibglsl::assembly_main_prelude);
  ASSERT_FALSE(named.empty());
  for (std::size_t i = 0; i < named.size(); ++i) {
    SCOPED_TRACE(std::string(named[i]));
    const auto file = find(named[i]);
    ASSERT_NE(file, registry.end());
    ASSERT_EQ(Count(library, file->text), 1u);
    for (std::string_view need : fx::shaders::NeedsOf(file->text)) {
      const auto it = find(need);
      ASSERT_NE(it, registry.end()) << need;
      EXPECT_LT(library.find(it->text), library.find(file->text)) << need;
      if (std::find(named.begin(), named.end(), need) == named.end()) named.push_back(need);
    }
  }
  // Files only passes need stay out of effect programs.
  for (const char* passOnly : {"temporal_restart.glsl", "debris_hash.glsl", "debris_reach.glsl"})
    EXPECT_EQ(Count(library, find(passOnly)->text), 0u) << passOnly;
}

// A joined text states no needs, so building it as a pass joins nothing
// more; defines go ahead of the joined files.
TEST(GlslNeeds, JoiningAJoinedShaderAgainChangesNothing) {
  const GlslFile library[] = {{"base.glsl", "B\n"}, {"mid.glsl", "// needs: base.glsl\nM\n"}};
  const auto once = fx::shaders::WithNeeds("pass", "#version 410 core\n// needs: mid.glsl\nP\n", library, "#define D 1\n");
  ASSERT_TRUE(once.Ok()) << once.error;
  EXPECT_EQ(once.text, "#version 410 core\n#define D 1\nB\n// needs: base.glsl\nM\n// needs: mid.glsl\nP\n");
  EXPECT_EQ(fx::shaders::WithNeeds("pass", once.text, library).text, once.text);
}

// The luma weights and the golden-angle filter each live in one library
// file; every other shader that uses them says it needs that file.
TEST(ShaderLibrary, LumaWeightsAndTheGoldenAngleFilterAreWrittenOnce) {
  const std::pair<const char*, std::string_view> shaders[] = {
      {"library_image", fxlibglsl::library_image},
      {"library_studio3d", fxlibglsl::library_studio3d},
      {"main wrapper", fxlibglsl::assembly_main_wrapper},
      {"mask", fieldsglsl::mask},
      {"mask taps", fxlibglsl::mask_taps},
      {"motion", fieldsglsl::motion},
      {"motion_change", fieldsglsl::motion_change},
      {"motion_history", fieldsglsl::motion_history},
      {"inertia", fieldsglsl::inertia},
      {"cut_thumbnail", fieldsglsl::cut_thumbnail},
  };
  for (const auto& [name, text] : shaders) {
    SCOPED_TRACE(name);
    EXPECT_EQ(text.find("0.587"), std::string_view::npos);
    EXPECT_EQ(text.find("2.39996"), std::string_view::npos);
  }
  EXPECT_EQ(Count(fxlibglsl::library_luma, "0.299, 0.587, 0.114"), 1u);
  EXPECT_EQ(Count(fxlibglsl::library_golden_taps, "2.39996"), 1u);
  for (std::string_view pass :
       {fxlibglsl::mask_taps, fieldsglsl::motion, fieldsglsl::motion_change, fieldsglsl::cut_thumbnail}) {
    const std::vector<std::string_view> needs = fx::shaders::NeedsOf(pass);
    EXPECT_NE(std::find(needs.begin(), needs.end(), "library_luma.glsl"), needs.end());
  }
  EXPECT_EQ(fx::shaders::NeedsOf(fieldsglsl::inertia), std::vector<std::string_view>{"library_golden_taps.glsl"});
  // The picture's reduction to a mask-field texel, written once for the mask
  // pass and the field stabilisation that stands in for it.
  for (std::string_view pass : {fieldsglsl::mask, fieldsglsl::stabilise_field}) {
    const std::vector<std::string_view> needs = fx::shaders::NeedsOf(pass);
    EXPECT_NE(std::find(needs.begin(), needs.end(), "mask_taps.glsl"), needs.end());
  }
}

}  // namespace
