/*
 * Splits an output name into the text before and after its one frame-number field, plus the
 * field's zero-pad width. It then rebuilds a name for any frame from those three parts. Parse
 * copies characters into the before part and switches to the after part once the field is met.
 */
#include "host/render/SequencePattern.h"

#include "host/HostError.h"

namespace ffglrender {

std::optional<SequencePattern> SequencePattern::Parse(const std::string& text) {
  if (text.find('%') == std::string::npos) return std::nullopt;
  SequencePattern pattern;
  bool found = false;
  std::string* part = &pattern.before_;
  const auto invalid = [&] {
    return ffglhost::HostError("the output name " + text + " must hold one frame number field such as %05d or %d");
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *part += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      *part += '%';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    int width = 0;
    if (j < text.size() && text[j] == '0') ++j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9' && width < 100) width = width * 10 + (text[j++] - '0');
    if (found || j >= text.size() || text[j] != 'd' || width > 12) throw invalid();
    found = true;
    pattern.width_ = width;
    part = &pattern.after_;
    i = j;
  }
  if (!found) return std::nullopt;  // only %% escapes: a plain name after all
  return pattern;
}

std::string SequencePattern::Name(long number) const {
  std::string digits = std::to_string(number);
  // Pads with zeros on the left up to the width: width 5 and number 42 give 00042, and a longer
  // number is kept whole.
  if (static_cast<int>(digits.size()) < width_) digits.insert(0, static_cast<std::size_t>(width_) - digits.size(), '0');
  return before_ + digits + after_;
}

}  // namespace ffglrender
