// GLSL library files say which other library files they need, in one line
//   // needs: library_luma.glsl library_inputs.glsl
// that is the file's first line, or its second when the first is the
// #version line (pass shaders). A file without such a line needs nothing.
// Joining puts every needed file in once, before the first file that needs
// it, so no list elsewhere has to know the order. This is the one joiner:
// the effect programs' library, the framework passes and debris all use it.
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

// The text after its needs line (the whole text when it has none).
std::string_view AfterNeedsLine(std::string_view text);

// What the text's needs line names from `library`, each file once and
// after everything it needs; files that need nothing of each other keep
// their order on the needs line. The text itself is not part of the result.
JoinedGlsl JoinNeeds(std::string_view name, std::string_view text, std::span<const GlslFile> library);

// A shader of its own (a pass) with `defines` (whole lines) and then what
// it needs from `library` put in right after its #version line (at its start
// when it has none), so the defines can steer the joined files too. A
// shader that needs nothing gets only the defines. A joined text states no
// needs any more (the first file put in needs nothing), so joining it again
// changes nothing.
JoinedGlsl WithNeeds(std::string_view shaderName, std::string_view shader, std::span<const GlslFile> library,
                     std::string_view defines = {});

}  // namespace fx::shaders
