// What each parameter of Kyvi Quorvelin does and its unit, in one line,
// for --list-params. FFGL carries no descriptions, so they live here, keyed
// by the parameter's name; other plugins' parameters have none.
#pragma once

#include <string_view>

namespace ffglhost {

struct ParameterNote {
  std::string_view name;
  std::string_view meaning;
  std::string_view unit;  // empty when the value has none (a choice, a 0..1 amount)
};

// Null for a parameter this host knows nothing about.
const ParameterNote* FindParameterNote(std::string_view pluginId, std::string_view parameterName);

}  // namespace ffglhost
