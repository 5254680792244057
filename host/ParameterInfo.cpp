/*
 * Reads a plugin's parameter table through per-index FFGL queries and turns text a user typed into
 * values for those parameters. ReadParameterTable asks for the count, then ReadParameter fills one
 * ParameterInfo per index. The type is read first, because it decides whether a default is read
 * (not for text or file parameters) and whether element labels and values are read (options only).
 * A failed or implausible per-index answer leaves that field at its default instead of failing the
 * whole table. ParseParameterValue later relies on the labels, element values and range kept in
 * each record.
 */
#include "host/ParameterInfo.h"

#include "host/HostError.h"
#include "host/PluginLibrary.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

namespace ffglhost {
namespace {

// Float answers arrive as the raw bits of a 32-bit unsigned field; memcpy reinterprets them
// without breaking aliasing rules.
float BitsToFloat(FFUInt32 bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Names can be long; the plugin copies at most maxToWrite characters and no
// terminator, so the buffer is zeroed first and one byte is held back.
std::string ReadString(const PluginLibrary& lib, FFUInt32 code, FFUInt32 index) {
  char buffer[256] = {};
  GetStringStruct request{index, buffer, sizeof buffer - 1};
  // A failed call gives an empty string, which ReadParameter replaces with the plain name when it
  // sets the display name.
  if (lib.CallWith(code, &request).UIntValue != FF_SUCCESS) return {};
  return std::string(buffer, strnlen(buffer, sizeof buffer - 1));
}

std::string ReadName(const PluginLibrary& lib, FFUInt32 index) {
  const auto* name = static_cast<const char*>(lib.Call(ffcode::GET_PARAMETER_NAME, index).PointerValue);
  return name ? std::string(name) : std::string();
}

void ReadRange(const PluginLibrary& lib, ParameterInfo& p) {
  // Starts at 0..1 so the struct holds sensible values; the reported range is kept only when the
  // call succeeds, both ends are finite and min <= max, so a reversed range such as 1..0 leaves p
  // at 0..1.
  GetRangeStruct range{p.index, 0.0f, 1.0f};
  if (lib.CallWith(ffcode::GET_RANGE, &range).UIntValue == FF_SUCCESS && std::isfinite(range.min) &&
      std::isfinite(range.max) && range.min <= range.max) {
    p.min = range.min;
    p.max = range.max;
  }
}

void ReadElements(const PluginLibrary& lib, ParameterInfo& p) {
  const FFUInt32 count = lib.Call(ffcode::GET_NUM_PARAMETER_ELEMENTS, p.index).UIntValue;
  // A broken answer must not make the host loop for ever.
  if (count == FF_FAIL || count > 4096) return;
  // labels and elementValues grow together, one entry per element, so index i names the same
  // element in both; a null label becomes empty text to keep that pairing.
  for (FFUInt32 element = 0; element < count; ++element) {
    GetParameterElementNameStruct which{p.index, element};
    const auto* label = static_cast<const char*>(lib.CallWith(ffcode::GET_PARAMETER_ELEMENT_NAME, &which).PointerValue);
    p.labels.emplace_back(label ? label : "");
    p.elementValues.push_back(BitsToFloat(lib.CallWith(ffcode::GET_PARAMETER_ELEMENT_VALUE, &which).UIntValue));
  }
}

ParameterInfo ReadParameter(const PluginLibrary& lib, FFUInt32 index) {
  ParameterInfo p;
  p.index = index;
  p.type = lib.Call(ffcode::GET_PARAMETER_TYPE, index).UIntValue;
  p.name = ReadName(lib, index);
  p.displayName = ReadString(lib, ffcode::GET_PARAM_DISPLAY_NAME, index);
  if (p.displayName.empty()) p.displayName = p.name;
  p.group = ReadString(lib, ffcode::GET_PARAM_GROUP, index);
  // Text and file parameters keep a default of 0.
  if (!p.IsText()) p.defaultValue = BitsToFloat(lib.Call(ffcode::GET_PARAMETER_DEFAULT, index).UIntValue);
  ReadRange(lib, p);
  if (p.IsOption()) ReadElements(lib, p);
  p.visible = lib.Call(ffcode::GET_PARAMETER_VISIBILITY, index).UIntValue != 0;
  return p;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // Goes through unsigned char because tolower on a negative char is undefined; case is folded
  // byte by byte.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::optional<float> ParseNumber(std::string_view text) {
  float value = 0.0f;
  // The whole text must be consumed, so "0.5x" is rejected; from_chars also refuses a leading "+"
  // or space, and "inf" or "nan" are dropped by the isfinite check.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string Number(float value) {
  std::ostringstream out;
  // Default stream precision of six significant digits; used only in the out-of-range message.
  out << value;
  return out.str();
}

std::string LabelList(const ParameterInfo& p) {
  std::string list;
  for (const std::string& label : p.labels) list += (list.empty() ? "" : ", ") + label;
  return list;
}

float ParseOption(const ParameterInfo& p, std::string_view text) {
  // Two passes so an exact label beats one that only matches ignoring case: with labels "red" and
  // "Red", the text "Red" picks the second.
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < p.labels.size(); ++i)
      if (pass == 0 ? p.labels[i] == text : Lower(p.labels[i]) == Lower(text)) return p.elementValues[i];
  const std::optional<float> number = ParseNumber(text);
  // Only when no label matched is the text taken as an element index: "2" with three labels gives
  // elementValues[2], while "2.5", "-1" or "3" reach the error.
  if (number && *number == std::floor(*number) && *number >= 0.0f && *number < static_cast<float>(p.labels.size()))
    return p.elementValues[static_cast<std::size_t>(*number)];
  throw HostError("parameter " + p.name + " has no option \"" + std::string(text) + "\" (options: " + LabelList(p) + ")");
}

}  // namespace

std::string ParameterInfo::TypeName() const {
  switch (type) {
    case fftype::BOOLEAN: return "boolean";
    case fftype::EVENT: return "event";
    case fftype::STANDARD: return "standard";
    case fftype::OPTION: return "option";
    case fftype::INTEGER: return "integer";
    case fftype::FILE: return "file";
    case fftype::TEXT: return "text";
    default: return "type " + std::to_string(type);
  }
}

// Keeps the first element with the smallest distance, so ties go to the lower index: with values
// 0, 0.5, 1 and value 0.25, both 0 and 0.5 are 0.25 away and element 0 wins.
std::optional<std::size_t> ParameterInfo::ElementFor(float value) const {
  if (elementValues.empty()) return std::nullopt;
  std::size_t best = 0;
  for (std::size_t i = 1; i < elementValues.size(); ++i)
    if (std::fabs(elementValues[i] - value) < std::fabs(elementValues[best] - value)) best = i;
  return best;
}

std::vector<ParameterInfo> ReadParameterTable(const PluginLibrary& library) {
  const FFUInt32 count = library.Call(ffcode::GET_NUM_PARAMETERS, 0u).UIntValue;
  // FF_FAIL means no answer, and a count above 4096 is treated as implausible, which also bounds
  // the loop below.
  if (count == FF_FAIL || count > 4096)
    throw HostError(library.Path() + ": the plugin reports no usable parameter count");
  std::vector<ParameterInfo> table;
  for (FFUInt32 index = 0; index < count; ++index) table.push_back(ReadParameter(library, index));
  return table;
}

float ParseParameterValue(const ParameterInfo& p, std::string_view text) {
  if (p.IsText()) throw HostError("parameter " + p.name + " takes text, which this host cannot set");
  // An option parameter that reported no labels is parsed as a plain number against its range.
  if (p.IsOption() && !p.labels.empty()) return ParseOption(p, text);
  const std::string lower = Lower(text);
  std::optional<float> value = ParseNumber(text);
  // The words replace the number parse for booleans and events, so "on" gives 1; for other types
  // they stay non-numbers and fail below.
  if (p.type == fftype::BOOLEAN || p.type == fftype::EVENT) {
    if (lower == "true" || lower == "on" || lower == "yes") value = 1.0f;
    if (lower == "false" || lower == "off" || lower == "no") value = 0.0f;
  }
  if (!value) throw HostError("value \"" + std::string(text) + "\" for parameter " + p.name + " is not a number");
  // Option labels return before this check, but boolean words and numbers of every other type must
  // lie within min..max.
  if (*value < p.min || *value > p.max)
    throw HostError("value " + std::string(text) + " for parameter " + p.name + " is out of range " + Number(p.min) +
                    " to " + Number(p.max));
  return *value;
}

}  // namespace ffglhost
