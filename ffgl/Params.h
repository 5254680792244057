// The parameter table entries a host sees: name, display name, type, default,
// range and (for options) the element labels. Values are kept in each
// parameter's own units; nothing is squeezed into 0..1.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace ffglqs {

struct Range {
  float min;
  float max;
};

class Param {
 public:
  virtual ~Param() = default;
  Param(const Param&) = delete;
  Param& operator=(const Param&) = delete;

  const std::string& GetName() const { return name_; }
  const std::string& GetDisplayName() const { return displayName_; }
  void SetDisplayName(std::string displayName) { displayName_ = std::move(displayName); }
  FFUInt32 GetType() const { return type_; }
  float GetDefault() const { return default_; }

  // The value consumers see (shaders, the host's GET_PARAMETER).
  virtual float GetValue() const { return value_; }
  // Refuses (returns false, keeps the old value) what the type cannot hold.
  virtual bool SetValue(float value);
  virtual Range GetRange() const = 0;
  // Short text of the current value for the host's display (no length limit here).
  virtual std::string GetDisplayText() const;

 protected:
  Param(std::string name, FFUInt32 type, float defaultValue);
  float RawValue() const { return value_; }

 private:
  std::string name_;
  std::string displayName_;
  FFUInt32 type_;
  float default_;
  float value_;
};

// A standard float parameter (type 10) with its own min, max and default.
class ParamRange final : public Param {
 public:
  static std::shared_ptr<ParamRange> Create(std::string name, float defaultValue, Range range);
  Range GetRange() const override { return range_; }
  // A finite value outside the range is stored clamped to it, so shaders and
  // the host's display never see more than the table declares; a value that
  // is not finite is refused.
  bool SetValue(float value) override;

 private:
  ParamRange(std::string name, float defaultValue, Range range);
  Range range_;
};

// An option parameter (type 11): labels in order, element values 0, 1, 2...
class ParamOption final : public Param {
 public:
  static std::shared_ptr<ParamOption> Create(std::string name, std::vector<std::string> labels,
                                             unsigned defaultIndex = 0);
  // The chosen element: the stored value rounded to the nearest index; a value
  // that is not finite, negative or at/past the label count reads as 0.
  unsigned GetIndex() const;
  float GetValue() const override { return static_cast<float>(GetIndex()); }
  Range GetRange() const override;
  std::string GetDisplayText() const override;

  std::size_t GetElementCount() const { return labels_.size(); }
  // Null past the end.
  const std::string* GetElementName(std::size_t element) const;
  float GetElementValue(std::size_t element) const { return static_cast<float>(element); }

 private:
  ParamOption(std::string name, std::vector<std::string> labels, unsigned defaultIndex);
  std::vector<std::string> labels_;
};

}  // namespace ffglqs
