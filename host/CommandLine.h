// What both host programs read from a command line the same way: the
// error that ends a command line which cannot be understood, numbers and
// times.
#pragma once

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>

namespace ffglhost {

// A command line that cannot be understood; the program exits with status 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// The whole of `text` as a number of type T; null if anything is left over.
template <class T>
std::optional<T> ParseNumber(const std::string& text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A time as FFmpeg takes one: "2.5", "2.5s", "500ms", "250us", "1:02.5"
// (minutes:seconds) or "1:02:03.25" (hours:minutes:seconds), minutes and
// seconds below 60 after a colon. Null for anything else, including
// negative or non-finite values.
std::optional<double> ParseSeconds(const std::string& text);

}  // namespace ffglhost
