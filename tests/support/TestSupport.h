// Small helpers shared by the GPU and command tests: where the built plugin
// libraries and commands are, a few deterministic pictures, a picture
// comparison that says where it failed, and a scratch folder.
#pragma once

#include "host/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kyvitest {

// Built artefacts (absolute paths, fixed when the tests were configured).
std::string TestEffectPath();        // the "Kyvi Test Effect" plugin
std::string BrokenTestEffectPath();  // the same with a shader that fails to compile
std::string QuorvelinPath();         // the Kyvi Quorvelin plugin
std::string RenderCommandPath();     // ffgl-render
std::string NotAPluginPath();        // a shared library without plugMain
std::string FieldProbePath();        // a framework effect that hands out its fields

// Premultiplied pictures.
ffglhost::Image SolidImage(int width, int height, ffglhost::Rgba8 colour);
// Every pixel different: red rises to the right, green to the top, blue and
// alpha vary in a pattern; colour never exceeds alpha.
ffglhost::Image PatternImage(int width, int height);

// Every channel of every pixel within `tolerance`; otherwise says how many
// differ and where the worst one is.
::testing::AssertionResult ImagesNear(const ffglhost::Image& actual, const ffglhost::Image& expected,
                                      int tolerance);

// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the scope.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace kyvitest
