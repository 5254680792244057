/*
 * Resolves a shader's "// needs:" line, read just after any leading #version line, against a
 * library of named GLSL files. Joiner walks the needs depth first and emits each library file
 * once, after its own needs. It stops at the first missing name or circle and keeps an error
 * message. JoinNeeds returns only the joined library text. WithNeeds puts the #version line and
 * the defines first, then the library text, then the shader body.
 */
#include "fx/shaders/GlslNeeds.h"

#include <algorithm>

namespace fx::shaders {
namespace {

constexpr std::string_view kNeeds = "// needs:";
constexpr std::string_view kVersion = "#version";

std::string_view Line(std::string_view text, std::size_t from) {
  if (from >= text.size()) return {};
  const std::size_t end = text.find('\n', from);
  // The returned line excludes its newline; the last line runs to the end of the text.
  return text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

// Where the text after the #version line begins (0 without one).
std::size_t AfterVersion(std::string_view text) {
  // Only a #version at the very start counts; leading whitespace or a comment hides it.
  if (!text.starts_with(kVersion)) return 0;
  const std::size_t end = text.find('\n');
  return end == std::string_view::npos ? text.size() : end + 1;
}

const GlslFile* Find(std::span<const GlslFile> library, std::string_view name) {
  const auto at = std::find_if(library.begin(), library.end(), [&](const GlslFile& f) { return f.name == name; });
  return at == library.end() ? nullptr : &*at;
}

// Depth first: a file goes out after its needs. `path` holds the files
// being resolved, so meeting one of them again is a circle.
class Joiner {
 public:
  explicit Joiner(std::span<const GlslFile> library) : library_(library) {}

  bool Add(std::string_view name, std::string_view text, bool emit) {
    // A file already emitted is skipped, so a shared need appears once in the output.
    if (std::find(done_.begin(), done_.end(), name) != done_.end()) return true;
    if (std::find(path_.begin(), path_.end(), name) != path_.end()) {
      error_ = "shader library: circular needs:";
      const auto from = std::find(path_.begin(), path_.end(), name);
      // Example: if a needs b and b needs a, the message reads "shader library: circular needs: a
      // -> b -> a".
      for (auto it = from; it != path_.end(); ++it) (error_ += ' ') += std::string(*it) + " ->";
      (error_ += ' ') += name;
      return false;
    }
    path_.push_back(name);
    for (std::string_view need : NeedsOf(text)) {
      const GlslFile* file = Find(library_, need);
      if (!file) {
        error_ = "shader library: " + std::string(name) + " needs " + std::string(need) +
                 ", which is not in the library";
        return false;
      }
      // The first failure unwinds the whole walk, keeping its error_.
      if (!Add(file->name, file->text, true)) return false;
    }
    path_.pop_back();
    done_.push_back(name);
    // The root is added with emit false, so only library files land in text_.
    if (emit) text_ += text;
    return true;
  }

  JoinedGlsl Result(std::string prefix, std::string_view suffix) {
    // Any error drops the partial text entirely.
    if (!error_.empty()) return {{}, error_};
    return {prefix + text_ + std::string(suffix), {}};
  }

 private:
  std::span<const GlslFile> library_;
  std::vector<std::string_view> path_;
  std::vector<std::string_view> done_;
  std::string text_;
  std::string error_;
};

}  // namespace

std::vector<std::string_view> NeedsOf(std::string_view text) {
  std::string_view line = Line(text, AfterVersion(text));
  if (!line.starts_with(kNeeds)) return {};
  line.remove_prefix(kNeeds.size());
  std::vector<std::string_view> names;
  constexpr std::string_view kSpace = " \t\r";
  for (std::size_t at = line.find_first_not_of(kSpace); at != std::string_view::npos;
       at = line.find_first_not_of(kSpace, at)) {
    // find_first_of gives npos at the end of the line, and min turns that into the line size.
    const std::size_t end = std::min(line.find_first_of(kSpace, at), line.size());
    names.push_back(line.substr(at, end - at));
    at = end;
  }
  return names;
}

std::string_view AfterNeedsLine(std::string_view text) {
  const std::size_t from = AfterVersion(text);
  // Without a needs line the text comes back whole. With one, both the #version line and the needs
  // line are dropped.
  if (!Line(text, from).starts_with(kNeeds)) return text;
  const std::size_t end = text.find('\n', from);
  // A needs line with no newline leaves nothing after it.
  return end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
}

JoinedGlsl JoinNeeds(std::string_view name, std::string_view text, std::span<const GlslFile> library) {
  Joiner joiner(library);
  joiner.Add(name, text, false);
  return joiner.Result({}, {});
}

JoinedGlsl WithNeeds(std::string_view shaderName, std::string_view shader, std::span<const GlslFile> library,
                     std::string_view defines) {
  const std::size_t split = AfterVersion(shader);
  std::string prefix(shader.substr(0, split));
  // A shader that is only a #version line without a newline gets one, so the defines start on
  // their own line.
  if (!prefix.empty() && !prefix.ends_with('\n')) prefix += '\n';
  prefix += defines;
  // Without needs the library is never consulted, so a missing library file cannot fail this
  // shader.
  if (NeedsOf(shader).empty()) return {prefix + std::string(shader.substr(split)), {}};
  Joiner joiner(library);
  joiner.Add(shaderName, shader, false);
  // The suffix is the whole shader after #version, including the needs line, which stays a GLSL
  // comment.
  return joiner.Result(std::move(prefix), shader.substr(split));
}

}  // namespace fx::shaders
