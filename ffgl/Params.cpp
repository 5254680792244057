/*
 * Parameter values are stored as plain floats in each parameter's own units. The base class
 * refuses values that are not finite. A range parameter clamps finite values into its bounds
 * before storing them. An option parameter stores any finite float but reads it back as a rounded
 * label index. Display text comes from the current value: up to three significant digits for
 * numbers, and the chosen label for options.
 */
#include "ffgl/Params.h"

#include <cmath>
#include <cstdio>

namespace ffglqs {

Param::Param(std::string name, FFUInt32 type, float defaultValue)
    : name_(std::move(name)), displayName_(name_), type_(type), default_(defaultValue),
      value_(defaultValue) {}

bool Param::SetValue(float value) {
  if (!std::isfinite(value)) return false;
  value_ = value;
  return true;
}

std::string Param::GetDisplayText() const {
  char text[32];
  // %.3g keeps three significant digits, so 0.12345 shows as "0.123" and 12345 as "1.23e+04"; 32
  // bytes hold any such text.
  std::snprintf(text, sizeof text, "%.3g", static_cast<double>(GetValue()));
  return text;
}

std::shared_ptr<ParamRange> ParamRange::Create(std::string name, float defaultValue, Range range) {
  return std::shared_ptr<ParamRange>(new ParamRange(std::move(name), defaultValue, range));
}

ParamRange::ParamRange(std::string name, float defaultValue, Range range)
    : Param(std::move(name), fftype::STANDARD, defaultValue), range_(range) {}

bool ParamRange::SetValue(float value) {
  if (!std::isfinite(value)) return false;
  // The value goes through fmax and then fmin, so with range {0, 1} a value of 1.7 is stored as 1
  // and -0.2 is stored as 0.
  return Param::SetValue(std::fmin(std::fmax(value, range_.min), range_.max));
}

std::shared_ptr<ParamOption> ParamOption::Create(std::string name, std::vector<std::string> labels,
                                                 unsigned defaultIndex) {
  return std::shared_ptr<ParamOption>(
      new ParamOption(std::move(name), std::move(labels), defaultIndex));
}

ParamOption::ParamOption(std::string name, std::vector<std::string> labels, unsigned defaultIndex)
    : Param(std::move(name), fftype::OPTION,
            defaultIndex < labels.size() ? static_cast<float>(defaultIndex) : 0.0f),
      labels_(std::move(labels)) {}

unsigned ParamOption::GetIndex() const {
  const float value = RawValue();
  if (!std::isfinite(value) || value < 0.0f) return 0;
  const float rounded = std::round(value);
  if (rounded >= static_cast<float>(labels_.size())) return 0;
  return static_cast<unsigned>(rounded);
}

Range ParamOption::GetRange() const {
  const float last = labels_.empty() ? 0.0f : static_cast<float>(labels_.size() - 1);
  return {0.0f, last};
}

std::string ParamOption::GetDisplayText() const {
  const std::string* label = GetElementName(GetIndex());
  return label ? *label : std::string();
}

const std::string* ParamOption::GetElementName(std::size_t element) const {
  return element < labels_.size() ? &labels_[element] : nullptr;
}

}  // namespace ffglqs
