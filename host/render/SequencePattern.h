// Output names such as "frames/%05d.png": exactly one number field, %d or
// %0<width>d, and %% for a percent sign. The pattern is never handed to a
// printf-style function, so no other % sequence can do harm.
#pragma once

#include <optional>
#include <string>

namespace ffglrender {

class SequencePattern {
 public:
  // Null when the text has no % at all (a plain file name). Throws
  // ffglhost::HostError for a % sequence that is not one number field.
  static std::optional<SequencePattern> Parse(const std::string& text);

  std::string Name(long number) const;

 private:
  std::string before_, after_;
  int width_ = 0;
};

}  // namespace ffglrender
