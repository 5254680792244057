// A plugin's parameter as a host sees it after reading the table.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ffglhost {

struct ParameterInfo {
  FFUInt32 index = 0;
  FFUInt32 type = fftype::STANDARD;
  std::string name;
  std::string displayName;  // the name when the plugin gives none
  std::string group;
  float defaultValue = 0.0f;
  float min = 0.0f, max = 1.0f;  // 0..1 when the plugin reports no range
  bool visible = true;
  std::vector<std::string> labels;  // option parameters: one per element
  std::vector<float> elementValues;

  bool IsOption() const { return type == fftype::OPTION; }
  bool IsText() const { return type == fftype::TEXT || type == fftype::FILE; }
  // "standard", "option", "boolean", ...
  std::string TypeName() const;
  // The element whose value is nearest to `value` (options only).
  std::optional<std::size_t> ElementFor(float value) const;
};

class PluginLibrary;

// Reads the whole table through GET_NUM_PARAMETERS and the per-index queries.
std::vector<ParameterInfo> ReadParameterTable(const PluginLibrary& library);

// Turns the text a user typed into the value to send: a number, for option
// parameters also a label (exact, else ignoring case) or element index, for
// booleans also true/false/on/off. Throws HostError for a label that does
// not exist, text that is not a number or a value outside the range.
float ParseParameterValue(const ParameterInfo& parameter, std::string_view text);

}  // namespace ffglhost
