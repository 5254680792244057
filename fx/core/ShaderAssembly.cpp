#include "fx/core/ShaderAssembly.h"

#include "fx/shaders/ShaderLibrary.h"

namespace fx {
namespace {

constexpr std::string_view kEffectMain = "void main()";

// Replaces the first occurrence only: a second "void main()" is the effect's
// own business, and with none the program fails to link at GL set-up
// (the wrapper calls fxMainKyv), which is where faults are reported.
std::string RenameFirstMain(std::string_view source, std::string_view newSignature) {
  std::string copy(source);
  if (const auto at = copy.find(kEffectMain); at != std::string::npos)
    copy.replace(at, kEffectMain.size(), newSignature);
  return copy;
}

// Plain substring replacement, no word boundaries: an identifier that merely
// contains i_uv changes too.
std::string ReplaceInputCoordinate(std::string text) {
  constexpr std::string_view from = "i_uv";
  constexpr std::string_view to = "fxUV";
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string Define(std::string_view name, bool on) {
  return "#define " + std::string(name) + (on ? " 1" : " 0");
}

std::string DefinesBlock(bool genericInertia, bool studio3D, bool frameworkMotion) {
  return Define("FX_GENERIC_INERTIA", genericInertia) + "\n" + Define("FX_MAKE_3D", studio3D) + "\n" +
         Define("FX_MOTION_REVEAL", frameworkMotion);
}

// The state and pre variants: the effect's main() set aside, a main() that
// writes the effect's fxState / fxPre, and no wrapper or inertia inputs.
std::string AssembleVariant(std::string_view effectSource, std::string_view define,
                            std::string_view variantMain) {
  std::string text(shaders::VariantLibrary());
  text += RenameFirstMain(effectSource, "void fxUnusedMainKyv()");
  text += "\n";
  text += variantMain;
  std::string code(define);
  code += "\n";
  code += shaders::VariantDeclarations();
  code += shaders::SafeMathBlock();
  code += SubstituteSafeMath(std::move(text));
  return code;
}

}  // namespace

bool UsesGenericInertia(std::string_view effectSource) {
  return effectSource.find("bodyVel") == std::string_view::npos &&
         effectSource.find("inertia") == std::string_view::npos;
}

bool ReadsMotionField(std::string_view effectSource) {
  return effectSource.find("motionAt") != std::string_view::npos ||
         effectSource.find("motionField") != std::string_view::npos;
}

std::string AssembleMainProgram(std::string_view effectSource, bool studio3D, bool frameworkMotion) {
  std::string text(shaders::CommonLibrary());
  text += ReplaceInputCoordinate(RenameFirstMain(effectSource, "void fxMainKyv()"));
  text += shaders::MainWrapper();
  std::string code = DefinesBlock(UsesGenericInertia(effectSource), studio3D, frameworkMotion);
  code += "\n";
  code += shaders::MainDeclarations();
  code += shaders::SafeMathBlock();
  code += SubstituteSafeMath(std::move(text));
  return code;
}

std::string AssembleStateVariant(std::string_view effectSource) {
  return AssembleVariant(effectSource, "#define FX_STATE 1", shaders::StateMain());
}

std::string AssemblePreVariant(std::string_view effectSource) {
  return AssembleVariant(effectSource, "#define FX_PRE 1", shaders::PreMain());
}

}  // namespace fx
