// Shader assembly as text: the pieces, their order and the two rewrites.
#include "fx/core/ShaderAssembly.h"
#include "tests/support/TextSupport.h"
#include "fx/shaders/ShaderLibrary.h"
#include "effects/quorvelin/QuorvelinSource.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using kyvitest::Count;

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  // Each parameterised case is named after its name field, so these names must be unique and
  // contain only letters, digits and underscores.
  return info.param.name;
}

// Everything after the safe-math block: the library, the effect and the wrapper.
std::string_view AfterSafeMath(std::string_view code) {
  // This is the first place the block appears, and everything after it is returned. The EXPECT_NE
  // records a failure but does not stop the test.
  const auto at = code.find(fx::shaders::SafeMathBlock());
  EXPECT_NE(at, std::string_view::npos);
  return code.substr(at + fx::shaders::SafeMathBlock().size());
}

// The main program ends with the wrapper; the effect's renamed code runs
// from its function up to there.
std::string_view EffectPart(std::string_view code) {
  // The program holds the wrapper with its calls already guarded, so the expected ending is
  // rewritten in the same way before it is compared.
  const std::string wrapper = fx::SubstituteSafeMath(std::string(fx::shaders::MainWrapper()));
  EXPECT_TRUE(code.ends_with(wrapper));
  const auto begin = code.find("void fxMainKyv()");
  EXPECT_NE(begin, std::string_view::npos);
  // The length is the total minus the wrapper minus the start. For a 1000-character program whose
  // function starts at 300 and whose wrapper is 200 characters long, this keeps characters 300
  // through 799.
  return code.substr(begin, code.size() - wrapper.size() - begin);
}

// The library, with its calls guarded, comes right after the safe-math block.
bool LibraryFollowsSafeMath(std::string_view code) {
  // The library is also compared in its rewritten form, because the assembly guards its calls as
  // well.
  return AfterSafeMath(code).starts_with(fx::SubstituteSafeMath(fx::shaders::CommonLibrary()));
}

TEST(MainProgramText, QuorvelinOpensWithItsSwitchesAndDeclarations) {
  // The two true arguments are the studio-3D and motion switches, the same ones the Defines cases
  // vary.
  const std::string code = fx::AssembleMainProgram(quorvelin::EffectSource(), true, true);
  const std::string expected =
      "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n"
      "vec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\nuniform sampler2D inertiaField;\n"
      "uniform float fxInertiaPre;\n";
  ASSERT_EQ(code.substr(0, expected.size()), expected);
  // The guarded block follows at once, then the library.
  EXPECT_EQ(code.find(fx::shaders::SafeMathBlock()), expected.size());
  EXPECT_TRUE(LibraryFollowsSafeMath(code));
  // The effect's main() was renamed; the only main() left is the wrapper's,
  // which calls the effect and ends the text.
  EXPECT_EQ(Count(code, "void fxMainKyv()"), 1u);
  EXPECT_EQ(Count(code, "void main()"), 1u);
  EXPECT_LT(code.find("void fxMainKyv()"), code.find("void main()"));
  // The search starts at the wrapper's main(), so it finds the call inside the wrapper and not the
  // effect's own definition.
  EXPECT_NE(code.find("fxMainKyv();", code.find("void main()")), std::string::npos);
  // Inside the effect part every i_uv has been rewritten to fxUV; only the wrapper still reads
  // i_uv.
  EXPECT_EQ(EffectPart(code).find("i_uv"), std::string_view::npos);
  EXPECT_NE(code.find("vec2 uv0 = i_uv / maxUV;", code.find("void main()")), std::string::npos)
      << "the wrapper keeps i_uv";
  EXPECT_TRUE(fx::UsesGenericInertia(quorvelin::EffectSource()));
}

// The motion field is made only for a reader: a source that names its
// accessor or its sampler reads it; Quorvelin names neither.
TEST(ShaderAssembly, AnEffectReadsTheMotionFieldWhenItsSourceNamesIt) {
  const struct {
    std::string_view source;
    bool reads;
  } cases[] = {{"void main() { fragColor = motionAt(uv); }", true},
               {"void main() { fragColor = texture(motionField, uv); }", true},
               {"void main() { fragColor = field(uv); }", false}};
  // On failure the source text is printed, so the message shows which case went wrong.
  for (const auto& c : cases) EXPECT_EQ(fx::ReadsMotionField(c.source), c.reads) << c.source;
  EXPECT_FALSE(fx::ReadsMotionField(quorvelin::EffectSource()));
}

// The effect's own text: helpers section first, one main() (after it), and a
// SETUP macro on a single line (no line continuations in GLSL 4.10).
TEST(QuorvelinSource, HelpersThenItsOnlyMain) {
  const std::string_view source = quorvelin::EffectSource();
  const std::string_view header = "// ---------------------------------------------------------------- Orvo helpers\n";
  const std::string_view footer = "\n// ---------------------------------------------------------------- end Orvo helpers\n";
  EXPECT_TRUE(source.starts_with(header));
  EXPECT_EQ(Count(source, "void main()"), 1u);
  EXPECT_LT(source.find(footer), source.find("void main()"));
  const auto setup = source.find("#define SETUP ");
  ASSERT_NE(setup, std::string_view::npos);
  // The substring runs from the #define to the next newline, which is just the macro's line. A
  // backslash in it would continue the macro onto the next line.
  const std::string_view line = source.substr(setup, source.find('\n', setup) - setup);
  EXPECT_EQ(line.find('\\'), std::string_view::npos);
  EXPECT_NE(line.find("float a = s4.a;"), std::string_view::npos);
}

struct DefinesCase {
  const char* name;
  std::string source;
  bool studio3D;
  bool motion;
  const char* defines;
};

class Defines : public testing::TestWithParam<DefinesCase> {};

TEST_P(Defines, FollowSwitchesAndTheUntouchedSource) {
  const DefinesCase& c = GetParam();
  const std::string code = fx::AssembleMainProgram(c.source, c.studio3D, c.motion);
  // Each expected defines text ends without a newline. The 12 characters that follow it must be
  // that newline, the 10 characters of "vec2 fxUV;" and one more newline.
  const std::size_t length = std::string_view(c.defines).size();
  EXPECT_EQ(code.substr(0, length), c.defines);
  EXPECT_EQ(code.substr(length, 12), "\nvec2 fxUV;\n");
}

// FX_MAKE_3D and FX_MOTION_REVEAL follow the two switches. FX_GENERIC_INERTIA drops to 0 once the
// source holds bodyVel, lowercase inertia or inertiaD, even inside a comment or another
// identifier.
INSTANTIATE_TEST_SUITE_P(
    ShaderAssembly, Defines,
    testing::Values(
        DefinesCase{"plain", "void main() {}", true, true,
                    "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1"},
        DefinesCase{"bodyVelInComment", "// reads bodyVel\nvoid main() {}", true, true,
                    "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1"},
        DefinesCase{"inertiaInIdentifier", "float myinertiaAmount;\nvoid main() {}", false, true,
                    "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 1"},
        // Case-sensitive: the Inertia parameter alone keeps generic inertia.
        DefinesCase{"capitalInertia", "void main() { float k = Inertia; }", false, false,
                    "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 0"},
        DefinesCase{"inertiaDCall", "void main() { vec2 d = inertiaD(i_uv); }", true, false,
                    "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 0"}),
    CaseName<DefinesCase>);

struct SubstitutionCase {
  const char* name;
  const char* in;
  const char* out;
};

class SafeMath : public testing::TestWithParam<SubstitutionCase> {};

// A name is renamed when it is not preceded by a letter, digit, underscore or point, and is
// followed by spaces or tabs and then '(' on the same line.
TEST_P(SafeMath, RenamesOnlyCallsThatStartAWord) {
  EXPECT_EQ(fx::SubstituteSafeMath(GetParam().in), GetParam().out);
}

// In these cases a newline before the parenthesis blocks the rename, calls inside comments are
// still renamed, and names that are already fx-prefixed stay as they are.
INSTANTIATE_TEST_SUITE_P(
    ShaderAssembly, SafeMath,
    testing::Values(
        SubstitutionCase{"startOfText", "pow(a, b)", "fxPow(a, b)"},
        SubstitutionCase{"blanksKept", "x = pow \t (a, b);", "x = fxPow \t (a, b);"},
        SubstitutionCase{"afterParenthesis", "(sqrt(x))", "(fxSqrt(x))"},
        SubstitutionCase{"afterLetter", "mypow(a, b)", "mypow(a, b)"},
        SubstitutionCase{"afterDigit", "x2pow(a, b)", "x2pow(a, b)"},
        SubstitutionCase{"afterUnderscore", "_pow(a, b)", "_pow(a, b)"},
        SubstitutionCase{"afterPoint", "v.pow(a, b)", "v.pow(a, b)"},
        SubstitutionCase{"newlineBeforeParenthesis", "pow\n(a, b)", "pow\n(a, b)"},
        SubstitutionCase{"notACall", "float pow2 = powder(x);", "float pow2 = powder(x);"},
        SubstitutionCase{"endOfText", "x = pow  ", "x = pow  "},
        SubstitutionCase{"log2ThenLog", "log2(x) + log(y) + log2 (z)", "fxLog2(x) + fxLog(y) + fxLog2 (z)"},
        SubstitutionCase{"inversesqrtUntouched", "inversesqrt(x) + sqrt(x)", "inversesqrt(x) + fxSqrt(x)"},
        SubstitutionCase{"everyName",
                         "smoothstep(a,b,x) normalize(v) sqrt(x) pow(x,y) atan(y,x) log2(x) log(x)",
                         "fxSmoothstep(a,b,x) fxNormalize(v) fxSqrt(x) fxPow(x,y) fxAtan(y,x) fxLog2(x) fxLog(x)"},
        SubstitutionCase{"commentsToo", "// pow(x) here", "// fxPow(x) here"},
        SubstitutionCase{"alreadyGuarded", "fxPow(a, b) fxLog2(x) fxAtan(y)", "fxPow(a, b) fxLog2(x) fxAtan(y)"},
        SubstitutionCase{"adjacentCalls", "pow(pow(a,b),c)", "fxPow(fxPow(a,b),c)"}),
    CaseName<SubstitutionCase>);

TEST(MainProgramText, SafeMathBlockKeepsBuiltInsAndNothingElseDoes) {
  const std::string code = fx::AssembleMainProgram(quorvelin::EffectSource(), true, true);
  const std::string_view block = fx::shaders::SafeMathBlock();
  // The block must still hold the built-in calls themselves. Finding them in the program also
  // shows that the block was inserted without being run through the renaming.
  for (const char* builtIn : {"pow(max(", "sqrt(max(", "log(max(", "log2(max(", "atan(y, x)", "atan(yx)"})
    EXPECT_NE(block.find(builtIn), std::string_view::npos) << builtIn;
  // After the block no fragile built-in is called by its own name.
  const std::regex unguarded(R"((^|[^A-Za-z0-9_.])(smoothstep|normalize|sqrt|pow|atan|log2|log)[ \t]*\()");
  // The text is copied into a std::string because std::smatch works on std::string iterators.
  const std::string rest(AfterSafeMath(code));
  std::smatch found;
  EXPECT_FALSE(std::regex_search(rest, found, unguarded)) << "unguarded call: " << found.str();
}

struct RewriteCase {
  const char* name;
  std::string source;
  std::string effectPart;  // the effect's code as it appears in the program
};

class EffectRewrite : public testing::TestWithParam<RewriteCase> {};

TEST_P(EffectRewrite, RenamesFirstMainAndEveryInputCoordinate) {
  // Both switches are off, so only the renaming of main() and of i_uv is tested here.
  const std::string code = fx::AssembleMainProgram(GetParam().source, false, false);
  EXPECT_EQ(EffectPart(code), GetParam().effectPart);
}

INSTANTIATE_TEST_SUITE_P(
    ShaderAssembly, EffectRewrite,
    testing::Values(
        RewriteCase{"plain", "void main() { vec2 p = i_uv; }", "void fxMainKyv() { vec2 p = fxUV; }"},
        // No word boundaries: identifiers holding i_uv change as well.
        RewriteCase{"insideIdentifiers", "vec2 i_uvScaled;\nvec2 myi_uv;\nvoid main() { i_uvScaled = i_uv; }",
                    "void fxMainKyv() { fxUVScaled = fxUV; }"},
        // A second main() is left as it is (and is the effect's fault).
        RewriteCase{"secondMain", "void main() { }\nvoid main() { }",
                    "void fxMainKyv() { }\nvoid main() { }"}),
    CaseName<RewriteCase>);

TEST(MainProgramText, IdentifiersBeforeTheEffectMainAreRewrittenToo) {
  // The i_uv rewrite covers the whole effect text, including declarations before main(); there are
  // no word boundaries, so myi_uv becomes myfxUV.
  const std::string code = fx::AssembleMainProgram("vec2 i_uvScaled;\nvec2 myi_uv;\nvoid main() {}", false, false);
  EXPECT_NE(code.find("vec2 fxUVScaled;\nvec2 myfxUV;\nvoid fxMainKyv() {}"), std::string::npos);
}

TEST(MainProgramText, WithoutMainNothingIsRenamed) {
  // With two spaces the text does not match "void main()", so it stays unchanged and no function
  // is renamed.
  const std::string code = fx::AssembleMainProgram("void  main() {}", false, false);
  // The single fxMainKyv left is the wrapper's call, which is emitted whether or not the effect
  // has a matching main().
  EXPECT_EQ(Count(code, "fxMainKyv"), 1u) << "only the wrapper's call";
  EXPECT_NE(code.find("void  main() {}"), std::string::npos);
}

struct VariantCase {
  const char* name;
  std::string (*assemble)(std::string_view);
  const char* define;
  const char* main;
};

class Variant : public testing::TestWithParam<VariantCase> {};

TEST_P(Variant, SetsTheEffectMainAsideAndWritesItsFunction) {
  const VariantCase& c = GetParam();
  // The source defines both fxState and fxPre, and each variant's main() must call only its own
  // function.
  const std::string source = "vec4 fxState(vec2 p) { return vec4(p, 0.0, 1.0); }\n"
                             "vec4 fxPre(vec2 p) { return vec4(sqrt(p), 0.0, 1.0); }\n"
                             "void main() { fragColor = vec4(i_uv, 0.0, 1.0); }";
  const std::string code = c.assemble(source);
  // A variant's head is its own define followed by fxUV, fxUV0 and revealField; none of the
  // inertia declarations of the main program appear.
  const std::string head = std::string(c.define) + "\nvec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\n";
  ASSERT_EQ(code.substr(0, head.size()), head);
  EXPECT_EQ(code.find(fx::shaders::SafeMathBlock()), head.size());
  EXPECT_TRUE(LibraryFollowsSafeMath(code));
  // The effect's main() is set aside with its i_uv untouched; the guarded
  // renaming still reaches the effect's code.
  EXPECT_NE(code.find("void fxUnusedMainKyv() { fragColor = vec4(i_uv, 0.0, 1.0); }\n"), std::string::npos);
  EXPECT_NE(code.find("return vec4(fxSqrt(p), 0.0, 1.0);"), std::string::npos);
  // The program must end with the variant's main(). The state variant clamps to 0..65000, while
  // the pre variant also allows values down to -65000.
  EXPECT_EQ(code.substr(code.size() - std::string(c.main).size()), c.main);
  // None of the main program's inertia or 3D pieces, and no fxMainKyv, may appear in a variant.
  for (const char* absent : {"FX_GENERIC_INERTIA", "inertiaField", "fxInertiaPre", "fxMainKyv", "make3DPM(fragColor"})
    EXPECT_EQ(code.find(absent), std::string::npos) << absent;
}

INSTANTIATE_TEST_SUITE_P(
    ShaderAssembly, Variant,
    testing::Values(
        VariantCase{"state", fx::AssembleStateVariant, "#define FX_STATE 1",
                    "}\nvoid main()\n{\n    fragColor = clamp(fxState(i_uv / maxUV), 0.0, 65000.0);\n}\n"},
        VariantCase{"pre", fx::AssemblePreVariant, "#define FX_PRE 1",
                    "}\nvoid main()\n{\n    fragColor = clamp(fxPre(i_uv / maxUV), -65000.0, 65000.0);\n}\n"}),
    CaseName<VariantCase>);

}  // namespace
