#include "host/CommandLine.h"

#include <cmath>
#include <utility>
#include <vector>

namespace ffglhost {

std::optional<double> ParseSeconds(const std::string& text) {
  // As FFmpeg writes times: seconds with an optional unit (s, ms, us), or
  // [hh:]mm:ss[.fraction] where minutes and seconds stay below 60 (the
  // first field may be larger: 75:30 is 75 minutes 30 seconds).
  std::string rest = text;
  double unit = 1.0;
  for (const auto& [suffix, scale] : {std::pair<const char*, double>{"ms", 1e-3}, {"us", 1e-6}, {"s", 1.0}}) {
    const std::size_t length = std::char_traits<char>::length(suffix);
    if (rest.size() > length && rest.compare(rest.size() - length, length, suffix) == 0) {
      rest.resize(rest.size() - length);
      unit = scale;
      break;
    }
  }
  std::vector<std::string> fields;
  for (std::size_t start = 0;;) {
    const std::size_t colon = rest.find(':', start);
    fields.push_back(rest.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (fields.size() > 3 || (fields.size() > 1 && unit != 1.0)) return std::nullopt;
  const auto seconds = ParseNumber<double>(fields.back());
  if (!seconds || !std::isfinite(*seconds) || *seconds < 0.0) return std::nullopt;
  if (fields.size() > 1 && *seconds >= 60.0) return std::nullopt;
  double total = *seconds * unit, scale = 60.0;
  for (std::size_t i = fields.size() - 1; i-- > 0; scale *= 60.0) {
    const auto whole = ParseNumber<long>(fields[i]);
    if (!whole || *whole < 0 || (i > 0 && *whole >= 60)) return std::nullopt;
    total += static_cast<double>(*whole) * scale;
  }
  return total;
}

}  // namespace ffglhost
