// GLSL library files say which other library files they need, in one line
//   // needs: library_luma.glsl library_inputs.glsl
// that is the file's first line, or its second when the first is the
// #version line (pass shaders). A file without such a line needs nothing.
// Joining puts every needed file in once, before the first file that needs
// it, so no list elsewhere has to know the order.
//
// Failures are the library's own faults, found when the texts are joined
// (when a program is assembled or a pass compiled, before any GL call): a
// need that names no file of the library, or needs that go round in a
// circle. Each gives a message naming the files, and no text.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fx::shaders {

struct GlslFile {
  std::string_view name;  // as needs lines name it, e.g. "library_luma.glsl"
  std::string_view text;
};

struct JoinedGlsl {
  std::string text;
  std::string error;  // empty on success; otherwise text is empty
  bool Ok() const { return error.empty(); }
};

// The names on the text's needs line, in their written order.
std::vector<std::string_view> NeedsOf(std::string_view text);

// Every file of `library`, each once and after everything it needs; files
// that need nothing of each other keep their listed order.
JoinedGlsl JoinLibrary(std::span<const GlslFile> library);

// A shader of its own (a pass) with what it needs from `library` put in
// right after its #version line (at its start when it has none). A shader
// that needs nothing comes back unchanged.
JoinedGlsl WithNeeds(std::string_view shaderName, std::string_view shader, std::span<const GlslFile> library);

}  // namespace fx::shaders
