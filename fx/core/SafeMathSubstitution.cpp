// The safe-math renaming: calls of fragile built-ins become calls of their
// guarded fx forms. The matching is purely textual (comments included) and
// deliberately narrow: only a name that starts a word and is followed, on the
// same line, by "(" counts as a call.
#include "fx/core/ShaderAssembly.h"

#include <array>
#include <utility>

namespace fx {
namespace {

bool ContinuesWord(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

// The name at `at` starts a word and, after spaces and tabs only, is followed
// by "(". A newline before the parenthesis or the end of the text rules it out.
bool IsCallAt(std::string_view text, std::size_t at, std::size_t nameLength) {
  if (at > 0 && ContinuesWord(text[at - 1])) return false;
  std::size_t next = at + nameLength;
  while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
  return next < text.size() && text[next] == '(';
}

// One name, left to right; the scan resumes after each inserted name, so a
// new name is never matched again by the same pass.
std::string RenameCalls(std::string_view text, std::string_view name, std::string_view guarded) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  std::size_t copied = 0;
  for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    if (!IsCallAt(text, at, name.size())) continue;
    out.append(text, copied, at - copied);
    out.append(guarded);
    copied = at + name.size();
    at = copied - 1;
  }
  out.append(text, copied);
  return out;
}

// Order matters: log2 goes before log, and no guarded name contains a later
// plain name at a word start.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kGuarded{{
    {"smoothstep", "fxSmoothstep"},
    {"normalize", "fxNormalize"},
    {"sqrt", "fxSqrt"},
    {"pow", "fxPow"},
    {"atan", "fxAtan"},
    {"log2", "fxLog2"},
    {"log", "fxLog"},
}};

}  // namespace

std::string SubstituteSafeMath(std::string text) {
  for (const auto& [name, guarded] : kGuarded) text = RenameCalls(text, name, guarded);
  return text;
}

}  // namespace fx
