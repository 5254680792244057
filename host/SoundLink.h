// Links from the sound to parameters: "Height=low:0.2..0.9:attack=10,release=250"
// moves Height between 0.2 and 0.9 as the low band goes from 0 to 1,
// rising with a 10 ms time constant and falling with 250 ms. The range
// defaults to the parameter's whole range, attack and release to 0 (the
// feature as it is). Both host programs read links from their command line
// and parameter files, and LinkFollower turns features into values frame
// by frame.
#pragma once

#include "host/ParameterInfo.h"
#include "host/SoundFeatures.h"

#include <string>
#include <string_view>
#include <vector>

namespace ffglhost {

class PluginInstance;

struct SoundLink {
  FFUInt32 index = 0;
  std::string parameter;  // the parameter's own name
  SoundFeature feature = SoundFeature::Level;
  float lo = 0.0f, hi = 1.0f;
  float attackMs = 0.0f, releaseMs = 0.0f;

  // "low:0.2..0.9:attack=10,release=250", as ParseSoundLinkFor reads it.
  std::string Text() const;
};

// "NAME=FEATURE[:LO..HI][:attack=MS,release=MS]" against a plugin's table.
// Throws HostError naming the link for an unknown parameter or feature, a
// range outside the parameter's, a parameter without a range of values
// (an option, a switch, an event, text) or text that is not of this form.
SoundLink ParseSoundLink(std::string_view text, const std::vector<ParameterInfo>& table);
// The part after "NAME=" for a parameter already found.
SoundLink ParseSoundLinkFor(const ParameterInfo& parameter, std::string_view linkText);

// True for a parameter with a range of values, which a link can move (not
// an option, a switch, an event or text).
bool CanFollowSound(const ParameterInfo& parameter);

// A later link of the same parameter replaces an earlier one.
void AddSoundLink(std::vector<SoundLink>& links, SoundLink link);

// Follows the features frame by frame: each link's feature smoothed by its
// attack (rising) and release (falling), then mapped onto its range.
class LinkFollower {
 public:
  explicit LinkFollower(std::vector<SoundLink> links = {});
  const std::vector<SoundLink>& Links() const { return links_; }
  bool Empty() const { return links_.empty(); }
  // Advances every link by `seconds` (the first step takes the features as
  // they are). Allocates nothing.
  void Step(const SoundFeatures& features, double seconds);
  // Adds a link, or replaces the parameter's link, keeping where the
  // others are; Remove takes the parameter's link away.
  void Set(SoundLink link);
  void Remove(FFUInt32 index);
  // The parameter's link, or null.
  const SoundLink* Find(FFUInt32 index) const;
  // The next step is a first one again.
  void Restart() { started_ = false; }
  // Link i's value after the last step.
  float Value(std::size_t i) const;
  // Sends every link's value to `instance`, except for parameters that
  // `takenOver(index)` says something else sets now.
  template <class TakenOver>
  void Apply(PluginInstance& instance, TakenOver&& takenOver) const;

 private:
  void SetOn(PluginInstance& instance, std::size_t i) const;
  std::vector<SoundLink> links_;
  std::vector<float> followed_;
  bool started_ = false;
};

template <class TakenOver>
void LinkFollower::Apply(PluginInstance& instance, TakenOver&& takenOver) const {
  for (std::size_t i = 0; i < links_.size(); ++i)
    if (!takenOver(links_[i].index)) SetOn(instance, i);
}

}  // namespace ffglhost
